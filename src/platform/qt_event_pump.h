#pragma once

#include "engine/event_pump.h"

#include <chrono>
#include <cstdint>

namespace zendrell {

// The scan cycle's yield on the Qt event loop: dispatches pending Qt events
// (clicks, edits, timer ticks).
//
// The scan calls yield() tens of millions of times a second, while one
// QCoreApplication::processEvents() costs about 2 us even with nothing
// pending. So the events are dispatched at most once per `period` (0.5 ms by
// default): a handler runs at the latest about one period after its event
// arrived, and the pump costs well under 1% of a run.
//
// Reading the steady clock costs some 20 ns, still too much for every yield,
// so it is read only every `stride` yields. The stride adapts to the speed of
// the yields: it doubles while the clock reads come much faster than needed
// (more often than every period/8) and halves when they come too slowly
// (less often than every period/2), so that the clock is looked at roughly
// every 60-250 us whether a yield takes 5 ns or 50 us.
class QtEventPump final : public EventPump {
public:
    using Clock = std::chrono::steady_clock;

    explicit QtEventPump(std::chrono::microseconds period = std::chrono::microseconds(500));

    void yield() override
    {
        if (--countdown_ != 0)
            return;
        check();
    }

    // Dispatches pending events now, whatever the time.
    void dispatch();

    std::chrono::microseconds period() const { return period_; }
    std::uint32_t stride() const { return stride_; }
    // How many times events were dispatched (for the tests and benchmarks).
    std::uint64_t dispatches() const { return dispatches_; }

private:
    void check();

    static constexpr std::uint32_t MaxStride = 1u << 16;

    std::chrono::microseconds period_;
    std::uint32_t countdown_ = 1;
    std::uint32_t stride_ = 1;
    Clock::time_point lastCheck_;
    Clock::time_point lastDispatch_;
    std::uint64_t dispatches_ = 0;
};

} // namespace zendrell
