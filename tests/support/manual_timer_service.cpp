/*
 * Runs interval timers on a clock that the caller moves: nothing ticks until fireDue() compares
 * each due time with the clock. Callers own the timers and the service keeps plain pointers to
 * them; whichever side is destroyed first clears the other's link.
 */
#include "manual_timer_service.h"

#include <algorithm>

namespace zendrell {

class ManualTimerService::Timer final : public IntervalTimer {
public:
    Timer(ManualTimerService& owner, std::function<void()> onTick) : owner_(&owner), onTick_(std::move(onTick)) {}
    ~Timer() override
    {
        if (owner_)
            std::erase(owner_->timers_, this);
    }

    void setInterval(int ms) override
    {
        interval_ = ms;
        restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override
    {
        // Enabling a timer that already runs must not push its due time back.
        if (on == enabled_)
            return;
        enabled_ = on;
        restart();
    }
    bool isEnabled() const override { return enabled_; }

    void fireIfDue()
    {
        if (!enabled_ || interval_ <= 0 || !owner_)
            return;
        if (owner_->clock_.monotonicMs() >= due_) {
            // Counted from now, so missed ticks are not made up: interval 100, due at 100, clock
            // at 350 gives one tick, the next at 450.
            due_ = owner_->clock_.monotonicMs() + interval_;
            onTick_();
        }
    }

    ManualTimerService* owner_;

private:
    void restart()
    {
        if (owner_)
            due_ = owner_->clock_.monotonicMs() + interval_;
    }

    std::function<void()> onTick_;
    int interval_ = 0;
    bool enabled_ = false;
    std::int64_t due_ = 0;
};

ManualTimerService::~ManualTimerService()
{
    for (Timer* t : timers_)
        t->owner_ = nullptr;
}

std::unique_ptr<IntervalTimer> ManualTimerService::createTimer(std::function<void()> onTick)
{
    auto t = std::make_unique<Timer>(*this, std::move(onTick));
    timers_.push_back(t.get());
    return t;
}

void ManualTimerService::fireDue()
{
    // A tick may create or destroy timers; work on a copy.
    const auto snapshot = timers_;
    for (Timer* t : snapshot) {
        // A timer destroyed by an earlier tick has left the list; its pointer is compared but not
        // followed.
        if (std::find(timers_.begin(), timers_.end(), t) != timers_.end())
            t->fireIfDue();
    }
}

} // namespace zendrell
