#pragma once

#include "host/event_pump.h"

#include <chrono>
#include <cstdint>
#include <memory>

class QSocketNotifier;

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
// (more often than every period/8), and when they come too slowly (less often
// than every period/2) it is cut at once to what brings the next read a
// quarter period later. It stays at most 1024, so that a run turning slow
// after a fast stretch is noticed within 1024 of its yields.
class QtEventPump final : public EventPump {
public:
    using Clock = std::chrono::steady_clock;
    // Where the pump reads the time: the steady clock, or a test's clock.
    using TimeSource = Clock::time_point (*)();

    explicit QtEventPump(std::chrono::microseconds period = std::chrono::microseconds(500),
                         TimeSource now = &Clock::now);
    ~QtEventPump() override;

    // Runs the event loop, blocked in its wait, until a timerfd on the
    // monotonic clock expires `ns` later (nanosecond precision, unlike Qt's
    // millisecond timers) or wake() is called. Without a timerfd it
    // dispatches once and returns.
    void sleepFor(std::int64_t ns) override;
    void wake() override { woken_ = true; }

    static constexpr std::uint32_t maxStride() { return MaxStride; }
    std::chrono::microseconds period() const { return period_; }
    std::uint32_t stride() const { return stride_; }
    // How many times events were dispatched (for the tests and benchmarks).
    std::uint64_t dispatches() const { return dispatches_; }

protected:
    void yielded() override { check(); }

private:
    void check();
    // Dispatches pending events now, whatever the time.
    void dispatch();

    static constexpr std::uint32_t MaxStride = 1024;

    std::chrono::microseconds period_;
    TimeSource now_;
    std::uint32_t stride_ = 1;
    Clock::time_point lastCheck_;
    Clock::time_point lastDispatch_;
    std::uint64_t dispatches_ = 0;
    int sleepFd_ = -1;
    std::unique_ptr<QSocketNotifier> sleepNotifier_;
    bool expired_ = false;
    bool woken_ = false;
    // The timer was armed since its last expiry was read.
    bool mayHoldExpiry_ = false;
};

} // namespace zendrell
