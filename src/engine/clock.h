#pragma once

#include "wall_clock_interpolator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdint>

namespace zendrell {

// Where the controller learns the time: the local wall clock for time stamps
// and calendar events, and a monotonic millisecond count for interval timers.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::int64_t monotonicMs() const = 0;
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
    std::int64_t localMs() const override { return wall_.localMs(); }

private:
    QElapsedTimer elapsed_;
    mutable WallClockInterpolator wall_{WallClockInterpolator::systemSource()};
};

// A clock that only moves when told to: the tests' time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0)))
        : now_(std::move(start)), localMs_(toLocalMs(now_)) {}

    QDateTime now() const override { return now_; }
    std::int64_t monotonicMs() const override { return monotonic_; }
    std::int64_t localMs() const override { return localMs_; }

    void advance(std::int64_t ms)
    {
        now_ = now_.addMSecs(ms);
        localMs_ = toLocalMs(now_);
        monotonic_ += ms;
    }
    // Moves the wall clock only (as a user changing the system time would).
    void setNow(const QDateTime& t)
    {
        now_ = t;
        localMs_ = toLocalMs(now_);
    }

private:
    QDateTime now_;
    std::int64_t localMs_;
    std::int64_t monotonic_ = 0;
};

} // namespace zendrell
