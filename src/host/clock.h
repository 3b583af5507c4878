#pragma once

#include "base/tick_span.h"
#include "base/wall_clock_interpolator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace zendrell {

// Where the controller learns the time: the local wall clock for time stamps
// and calendar events, a monotonic millisecond count for interval timers, and
// a monotonic nanosecond count for measuring the scan.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::int64_t monotonicMs() const = 0;
    // Cheap enough to read once per scan. A clock without a finer count gives
    // its milliseconds.
    virtual std::int64_t monotonicNs() const { return monotonicMs() * 1'000'000; }
    // The local wall-clock time as milliseconds since 1970-01-01 00:00 local
    // time (no zone: what the calendar compares its moments with). Cheap enough
    // to read at every evaluation step.
    virtual std::int64_t localMs() const { return toLocalMs(now()); }

    // The tick count a TickSpan counts in: the processor's time-stamp
    // counter, read without a call (0 where there is none, and no clock then
    // gives a span).
    static std::uint64_t ticks()
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return 0;
#endif
    }
    // The tick count for a check that a device makes at each access (is its
    // periodic look due?): the reading held for a moment (HeldTicks), or
    // ticks() outside one.
    static std::uint64_t accessTicks()
    {
        const std::uint64_t held = heldTicks_;
        return held != 0 ? held : ticks();
    }
    // One tick reading serves every access check made while it lives: the
    // accesses of a rule that runs with no handler between them count as
    // made at one moment, its start. Nests; a reading of 0 holds nothing.
    class HeldTicks {
    public:
        explicit HeldTicks(std::uint64_t ticks) : outer_(heldTicks_) { heldTicks_ = ticks; }
        ~HeldTicks() { heldTicks_ = outer_; }
        HeldTicks(const HeldTicks&) = delete;
        HeldTicks& operator=(const HeldTicks&) = delete;

    private:
        std::uint64_t outer_;
    };
    // Ticks from now in which localMs() reads below `ms` and nothing else
    // changes, as when the clock is read at any of them; empty when that
    // cannot be known (no tick counter, the rate not measured, the bound
    // reached or too near).
    virtual TickSpan localMsBelow(std::int64_t ms) const
    {
        (void)ms;
        return {};
    }
    // Ticks from now in which monotonicMs() reads below `ms` (with a margin
    // of half the time left for the tick rate's error); empty as above.
    virtual TickSpan monotonicMsBelow(std::int64_t ms) const
    {
        (void)ms;
        return {};
    }

    static std::int64_t toLocalMs(const QDateTime& t)
    {
        return (t.date().toJulianDay() - UnixEpochJulianDay) * MsPerDay + t.time().msecsSinceStartOfDay();
    }
    static constexpr std::int64_t MsPerDay = 86'400'000;
    static constexpr std::int64_t UnixEpochJulianDay = 2'440'588;

private:
    static inline constinit thread_local std::uint64_t heldTicks_ = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::int64_t monotonicMs() const override { return elapsed_.elapsed(); }
    std::int64_t monotonicNs() const override { return elapsed_.nsecsElapsed(); }
    std::int64_t localMs() const override { return wall_.localMs(); }
    TickSpan localMsBelow(std::int64_t ms) const override;
    TickSpan monotonicMsBelow(std::int64_t ms) const override;

private:
    QElapsedTimer elapsed_;
    mutable WallClockInterpolator wall_{WallClockInterpolator::systemSource()};
};

} // namespace zendrell
