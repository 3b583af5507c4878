#pragma once

#include "manual_clock.h"
#include "host/timer_service.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zendrell {

// Interval timers on a ManualClock. A timer that is due ticks when
// fireDue() runs, which a test pump calls at every yield: so "the tick comes
// at the next yield after it is due" holds exactly as in the window.
class ManualTimerService final : public TimerService {
public:
    explicit ManualTimerService(const Clock& clock) : clock_(clock) {}
    ~ManualTimerService() override;

    std::unique_ptr<IntervalTimer> createTimer(std::function<void()> onTick) override;

    // Ticks every enabled timer whose next tick is due, once each.
    void fireDue();
    // The monotonic millisecond of the earliest next tick of a ticking
    // timer, or nothing while none ticks: until then no tick can come.
    std::optional<std::int64_t> nextDueMs() const;

private:
    class Timer;
    friend class Timer;
    const Clock& clock_;
    std::vector<Timer*> timers_;
};

} // namespace zendrell
