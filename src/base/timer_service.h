#pragma once

#include <functional>
#include <memory>

namespace zendrell {

// An interval timer of the user interface: while on, it ticks every interval
// through the event loop; a tick is never earlier than one interval after the
// timer was switched on (or after the previous tick). An interval of 0 never
// ticks.
class IntervalTimer {
public:
    virtual ~IntervalTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
};

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual std::unique_ptr<IntervalTimer> createTimer(std::function<void()> onTick) = 0;
};

} // namespace zendrell
