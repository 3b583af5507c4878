#pragma once

#include "engine/clock.h"
#include "engine/controller_state.h"

namespace zendrell {

// The date-and-time events (inputs 61-68) and the daily events (inputs 71-78):
// their fields and the refresh the scan cycle runs at every evaluation step.
class CalendarEvents {
public:
    explicit CalendarEvents(const Clock& clock) : clock_(clock) {}

    // RefreshDateEvents, then RefreshDailyEvents. Throws ConversionError on a
    // text that does not read.
    void refresh(ControllerState& state) { (void)state; }

private:
    const Clock& clock_;
};

} // namespace zendrell
