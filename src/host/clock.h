#pragma once

#include "base/wall_clock_interpolator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdint>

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

    static std::int64_t toLocalMs(const QDateTime& t)
    {
        return (t.date().toJulianDay() - UnixEpochJulianDay) * MsPerDay + t.time().msecsSinceStartOfDay();
    }
    static constexpr std::int64_t MsPerDay = 86'400'000;
    static constexpr std::int64_t UnixEpochJulianDay = 2'440'588;
};

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::int64_t monotonicMs() const override { return elapsed_.elapsed(); }
    std::int64_t monotonicNs() const override { return elapsed_.nsecsElapsed(); }
    std::int64_t localMs() const override { return wall_.localMs(); }

private:
    QElapsedTimer elapsed_;
    mutable WallClockInterpolator wall_{WallClockInterpolator::systemSource()};
};

} // namespace zendrell
