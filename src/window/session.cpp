#include "session.h"

#include "start_up.h"

namespace zendrell {

Session::Session(Services services)
    : schedule_(services.clock, setup_.calendar),
      controller_(services, setup_, schedule_),
      calendar_(services.clock, setup_.calendar, services.dialogs, [this] { setup_.programSaved = false; }),
      portMenu_(controller_, setup_),
      window_(controller_, setup_, calendar_)
{
}

bool Session::startUp(const std::function<void(SetupModel&)>& takeSetup)
{
    const bool done = startControllerDefaults(*this, takeSetup);
    portMenu_.showOutputsDisabledNotice();
    window_.showFirstPage(Page::Controller);
    window_.applyLabels();
    controller_.view().portChanged();
    return done;
}

} // namespace zendrell
