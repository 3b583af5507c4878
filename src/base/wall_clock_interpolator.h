#pragma once

#include "tick_span.h"

#include <cstdint>

namespace zendrell {

// Reads the local wall-clock time in milliseconds at the cost of a processor
// tick count: the ticks since the last synchronisation with the real-time
// clock, scaled by the measured tick rate, are added to the time read then.
// It synchronises again every 200 ms of ticks, which also takes up changes of
// the system time and of the zone offset. Without a usable tick counter every
// reading goes to the real-time clock.
class WallClockInterpolator {
public:
    // Where the time comes from; a fake in the tests.
    class Source {
    public:
        virtual ~Source() = default;
        // A steady tick count, or 0 when there is none.
        virtual std::uint64_t ticks() const = 0;
        virtual std::int64_t realtimeNs() const = 0;
        // Local time minus UTC at that moment, in milliseconds.
        virtual std::int64_t zoneOffsetMs(std::int64_t utcMs) const = 0;
        // True when ticks() is the processor's time-stamp counter, which the
        // interpolator then reads itself, without a call.
        virtual bool ticksAreTsc() const { return false; }
    };

    static constexpr std::int64_t SyncPeriodMs = 200;
    static constexpr std::int64_t OffsetPeriodMs = 250;

    explicit WallClockInterpolator(const Source& source) : source_(source), tsc_(source.ticksAreTsc()) {}

    std::int64_t localMs()
    {
        if (msPerTick_ > 0.0) {
            const std::uint64_t delta = ticks() - syncTicks_;
            if (delta < syncPeriodTicks_) [[likely]]
                return interpolated(delta);
        }
        return synchronise();
    }

    // The ticks of the source, from `from` on (a tick count read after the
    // last localMs()), in which localMs() reads below `untilMs` without
    // synchronising: each reading then gives what it would at any tick
    // inside, and no state changes. Empty while the rate is being measured.
    TickSpan ticksBelow(std::int64_t untilMs, std::uint64_t from) const;
    // Whether its ticks are Clock::ticks(), the processor's counter.
    bool ticksAreTsc() const { return tsc_; }
    // Milliseconds per tick as last measured, 0 before.
    double msPerTick() const { return msPerTick_; }

    // The tick count of the machine this runs on.
    static const Source& systemSource();

private:
    std::int64_t interpolated(std::uint64_t delta) const
    {
        return syncMs_ + static_cast<std::int64_t>(syncFractionMs_ + static_cast<double>(delta) * msPerTick_);
    }
    std::int64_t synchronise();
    std::uint64_t ticks() const
    {
#if defined(__x86_64__) || defined(__i386__)
        if (tsc_)
            return __builtin_ia32_rdtsc();
#endif
        return source_.ticks();
    }

    const Source& source_;
    const bool tsc_;
    std::uint64_t syncTicks_ = 0;
    std::int64_t syncNs_ = 0;        // real time of the last synchronisation
    std::int64_t syncMs_ = 0;        // the same as whole local milliseconds
    double syncFractionMs_ = 0.0;    // and the part of a millisecond
    double msPerTick_ = 0.0;         // 0 until measured
    std::uint64_t syncPeriodTicks_ = 0;
    bool synced_ = false;
    std::int64_t offsetMs_ = 0;
    std::int64_t offsetTakenNs_ = 0;
    bool offsetTaken_ = false;
};

} // namespace zendrell
