#pragma once

#include "base/timer_service.h"

#include <algorithm>
#include <memory>

namespace zendrell {

// Input 99: off for the first period of a run, then on and off in turn every
// period. A period of 0 never changes it.
class Flasher {
public:
    explicit Flasher(TimerService& timers) : timer_(timers.createTimer([this] { on_ = !on_; })) {}

    bool on() const { return on_; }
    const IntervalTimer& timer() const { return *timer_; }

    void enable(bool running) { timer_->setEnabled(running); }
    // The start of a run: off until the first tick.
    void switchOff() { on_ = false; }
    // Ticks every `periodMs` from now on.
    void setPeriod(int periodMs) { timer_->setInterval(std::max(0, periodMs)); }

private:
    std::unique_ptr<IntervalTimer> timer_;
    bool on_ = false;
};

} // namespace zendrell
