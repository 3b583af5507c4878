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

// The on/off and interval bookkeeping every timer shares: setting the
// interval restarts a running timer; switching on a timer that is on changes
// nothing. A backend starts its clock in restart().
class IntervalTimerBase : public IntervalTimer {
public:
    void setInterval(int ms) final
    {
        interval_ = ms;
        restart();
    }
    int interval() const final { return interval_; }
    void setEnabled(bool on) final
    {
        if (on == enabled_)
            return;
        enabled_ = on;
        restart();
    }
    bool isEnabled() const final { return enabled_; }

protected:
    // Whether the timer should tick now: on, with an interval above 0.
    bool ticking() const { return enabled_ && interval_ > 0; }
    // The timer was switched or its interval set: it counts afresh from now.
    virtual void restart() = 0;

private:
    int interval_ = 0;
    bool enabled_ = false;
};

class TimerService {
public:
    virtual ~TimerService() = default;
    virtual std::unique_ptr<IntervalTimer> createTimer(std::function<void()> onTick) = 0;
};

} // namespace zendrell
