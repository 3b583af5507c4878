#include "wall_clock_interpolator.h"

#include <QDateTime>
#include <cmath>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ZENDRELL_HAVE_TSC 1
#endif

namespace zendrell {

namespace {

constexpr std::int64_t NsPerMs = 1'000'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

class SystemSource final : public WallClockInterpolator::Source {
public:
    SystemSource()
    {
#ifdef ZENDRELL_HAVE_TSC
        // Only an invariant time-stamp counter runs at one rate on every core
        // and in every power state.
        unsigned a = 0, b = 0, c = 0, d = 0;
        invariant_ = __get_cpuid(0x80000007u, &a, &b, &c, &d) && (d & (1u << 8)) != 0;
#endif
    }
    std::uint64_t ticks() const override
    {
#ifdef ZENDRELL_HAVE_TSC
        if (invariant_)
            return __rdtsc();
#endif
        return 0;
    }
    std::int64_t realtimeNs() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
    }
    bool ticksAreTsc() const override
    {
#ifdef ZENDRELL_HAVE_TSC
        return invariant_;
#else
        return false;
#endif
    }
    std::int64_t zoneOffsetMs(std::int64_t utcMs) const override
    {
        return std::int64_t{QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()} * 1000;
    }

private:
    bool invariant_ = false;
};

} // namespace

const WallClockInterpolator::Source& WallClockInterpolator::systemSource()
{
    static const SystemSource source;
    return source;
}

TickSpan WallClockInterpolator::ticksBelow(std::int64_t untilMs, std::uint64_t from) const
{
    if (msPerTick_ <= 0.0 || from - syncTicks_ >= syncPeriodTicks_ || interpolated(from - syncTicks_) >= untilMs)
        return {};
    // The largest tick delta that still reads below the bound: a reading
    // only grows with the delta, so every smaller one does too.
    std::uint64_t low = from - syncTicks_;
    std::uint64_t high = syncPeriodTicks_; // reads below the bound before this, or the sync
    if (interpolated(high - 1) < untilMs)
        low = high - 1;
    else {
        while (high - low > 1) {
            const std::uint64_t mid = low + (high - low) / 2;
            (interpolated(mid) < untilMs ? low : high) = mid;
        }
    }
    return {from, syncTicks_ + low + 1 - from};
}

std::int64_t WallClockInterpolator::synchronise()
{
    const std::uint64_t nowTicks = ticks();
    const std::int64_t ns = source_.realtimeNs();
    if (!offsetTaken_ || ns - offsetTakenNs_ >= OffsetPeriodMs * NsPerMs || ns < offsetTakenNs_) {
        offsetMs_ = source_.zoneOffsetMs(floorDiv(ns, NsPerMs));
        offsetTakenNs_ = ns;
        offsetTaken_ = true;
    }
    const std::int64_t utcMs = floorDiv(ns, NsPerMs);
    const std::int64_t localMs = utcMs + offsetMs_;
    if (nowTicks == 0)
        return localMs; // no tick counter: the real-time clock at every reading

    if (!synced_ || nowTicks < syncTicks_ || ns < syncNs_) {
        // First reading, or a counter or clock that went back: measure anew.
        msPerTick_ = 0.0;
    } else if (ns - syncNs_ >= 50 * NsPerMs) {
        const double rate = static_cast<double>(ns - syncNs_) / static_cast<double>(NsPerMs) / static_cast<double>(nowTicks - syncTicks_);
        // A rate far from the last one means the system time was set between
        // the two readings: keep the last one.
        if (msPerTick_ == 0.0 || std::fabs(rate / msPerTick_ - 1.0) < 0.01)
            msPerTick_ = rate;
    } else if (msPerTick_ > 0.0) {
        return localMs; // too soon to measure: keep the last synchronisation
    } else {
        return localMs; // still measuring: read the clock until 50 ms have passed
    }
    syncTicks_ = nowTicks;
    syncNs_ = ns;
    syncMs_ = localMs;
    syncFractionMs_ = static_cast<double>(ns - utcMs * NsPerMs) / static_cast<double>(NsPerMs);
    synced_ = true;
    syncPeriodTicks_ = msPerTick_ > 0.0 ? static_cast<std::uint64_t>(static_cast<double>(SyncPeriodMs) / msPerTick_) : 0;
    return localMs;
}

} // namespace zendrell
