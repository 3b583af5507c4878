/*
 * Measures how late interval timers fire by wrapping the timers of another service, and condenses
 * the figures. Each wrapper keeps the time its next tick is due, files the difference under its
 * own entry in the recorder and then passes the tick on. The recorder must outlive its timers,
 * which hold a reference to it.
 */
#include "timing_accuracy.h"

#include <algorithm>
#include <cmath>

namespace zendrell::bench {

class LatenessRecorder::Timer final : public IntervalTimer {
public:
    Timer(LatenessRecorder& owner, std::size_t index, std::function<void()> onTick)
        : owner_(owner), index_(index)
    {
        inner_ = owner.inner_.createTimer([this, tick = std::move(onTick)] {
            // Recorded before the callback runs, so the callback's own duration is not counted as
            // lateness.
            record();
            tick();
        });
    }

    void setInterval(int ms) override
    {
        inner_->setInterval(ms);
        restart();
    }
    int interval() const override { return inner_->interval(); }
    void setEnabled(bool on) override
    {
        const bool was = inner_->isEnabled();
        inner_->setEnabled(on);
        if (on && !was)
            restart();
    }
    bool isEnabled() const override { return inner_->isEnabled(); }

private:
    void restart()
    {
        due_ = Clock::now() + std::chrono::milliseconds(inner_->interval());
        first_ = true;
    }
    void record()
    {
        const auto now = Clock::now();
        const double lateUs = std::chrono::duration<double, std::micro>(now - due_).count();
        auto& s = owner_.samples_[index_];
        (first_ ? s.firstTicksUs : s.repeatTicksUs).push_back(lateUs);
        first_ = false;
        // Steps from the previous due time, not from now, so drift adds up: at 500 ms, ticks at
        // 503 and 1004 ms are 3 and 4 ms late.
        due_ += std::chrono::milliseconds(inner_->interval());
    }

    LatenessRecorder& owner_;
    std::size_t index_;
    std::unique_ptr<IntervalTimer> inner_;
    Clock::time_point due_{};
    bool first_ = true;
};

std::unique_ptr<IntervalTimer> LatenessRecorder::createTimer(std::function<void()> onTick)
{
    samples_.emplace_back();
    return std::make_unique<Timer>(*this, samples_.size() - 1, std::move(onTick));
}

Summary summarise(std::vector<double> values)
{
    Summary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.minUs = values.front();
    s.medianUs = values[values.size() / 2];
    // Nearest rank, zero-based: 150 values give ceil(148.5) - 1 = 148, the 149th smallest.
    const auto p99 = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size()))) - 1;
    s.p99Us = values[std::min(p99, values.size() - 1)];
    return s;
}

} // namespace zendrell::bench
