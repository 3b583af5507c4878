/*
 * Builds one session's parts around a shared set-up model and carries out its start-up.
 */
#include "session.h"

#include "start_up.h"

namespace zendrell {

Session::Session(Services services)
    : schedule_(services.clock, setup_.calendar),
      controller_(services, setup_, schedule_),
      calendar_(services.clock, setup_.calendar, services.dialogs, [this] { setup_.programSaved = false; }),
      tester_(controller_, setup_),
      portMenu_(controller_, setup_, tester_),
      window_(controller_, setup_, calendar_, tester_)
{
}

bool Session::startUp()
{
    // An error in the defaults skips none of the steps below; it only makes the result false.
    const bool done = startControllerDefaults(*this);
    portMenu_.showOutputsDisabledNotice();
    window_.showFirstPage(Page::Controller);
    controller_.view().portChanged();
    return done;
}

} // namespace zendrell
