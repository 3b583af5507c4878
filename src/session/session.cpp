/*
 * Builds one controller's parts around a shared set-up model, then runs start-up on them and
 * refreshes the view.
 */
#include "session.h"

namespace zendrell {

// files_ is built before window_, so its constructor may only store that reference, not call
// through it.
Session::Session(Services services)
    : schedule_(services.clock, setup_.calendar),
      controller_(services, setup_, schedule_),
      calendar_(services.clock, setup_.calendar, services.dialogs, [this] { setup_.programSaved = false; }),
      tester_(controller_, setup_),
      portMenu_(controller_, setup_, tester_),
      files_(controller_, setup_, portMenu_, window_),
      window_(controller_, setup_, calendar_, files_, tester_)
{
}

bool Session::startUp(const StartUpOptions& options)
{
    // A ConversionError comes back as false, not as an exception, so the refreshes below still
    // run.
    const bool done = runStartUp(*this, options);
    // Whatever the sequence reached, the window shows it.
    controller_.view().portChanged();
    controller_.view().labelsChanged();
    return done;
}

} // namespace zendrell
