/*
 * Delivers timer ticks by polling: each timer keeps the monotonic millisecond at which it is next
 * due, and fireDue() compares that with the clock. The service lists raw pointers to timers that
 * its callers own, so whichever side dies first unlinks itself from the other.
 */
#include "manual_timer_service.h"

#include <algorithm>

namespace zendrell {

class ManualTimerService::Timer final : public IntervalTimerBase {
public:
    Timer(ManualTimerService& owner, std::function<void()> onTick) : owner_(&owner), onTick_(std::move(onTick)) {}
    ~Timer() override
    {
        if (owner_)
            std::erase(owner_->timers_, this);
    }

    void fireIfDue()
    {
        if (!ticking() || !owner_)
            return;
        if (owner_->clock_.monotonicMs() >= due_) {
            // The due time moves on before the callback, so a nested fireDue() at the same moment
            // does not tick again. It counts from now: due at 100 with interval 100, a clock at
            // 350 gives 450, and the missed ticks are dropped.
            due_ = owner_->clock_.monotonicMs() + interval();
            onTick_();
        }
    }

    // The next tick's moment while the timer ticks.
    std::optional<std::int64_t> nextTick() const
    {
        return ticking() && owner_ ? std::optional<std::int64_t>(due_) : std::nullopt;
    }

    ManualTimerService* owner_;

private:
    void restart() override
    {
        if (owner_)
            due_ = owner_->clock_.monotonicMs() + interval();
    }

    std::function<void()> onTick_;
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
        // The copied pointer may dangle, so it is looked up by value before it is dereferenced.
        if (std::find(timers_.begin(), timers_.end(), t) != timers_.end())
            t->fireIfDue();
    }
}

} // namespace zendrell

namespace zendrell {

std::optional<std::int64_t> ManualTimerService::nextDueMs() const
{
    std::optional<std::int64_t> next;
    for (const Timer* t : timers_) {
        if (const auto due = t->nextTick(); due && (!next || *due < *next))
            next = due;
    }
    return next;
}

} // namespace zendrell
