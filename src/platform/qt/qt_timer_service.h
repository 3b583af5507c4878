#pragma once

#include "host/timer_service.h"

namespace zendrell {

// Interval timers on Qt's event loop: Qt::PreciseTimer, millisecond intervals.
// A tick is never earlier than the interval after the timer was started; later
// ticks keep the phase of the first (start + k x interval), so a late tick does
// not push the following ones back. An interval of 0 never ticks (a 0 ms
// QTimer would tick at every pass of the event loop). Setting the interval
// restarts a running timer; enabling an enabled timer changes nothing.
class QtTimerService final : public TimerService {
public:
    std::unique_ptr<IntervalTimer> createTimer(std::function<void()> onTick) override;
};

} // namespace zendrell
