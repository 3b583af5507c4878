#pragma once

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
};

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::int64_t monotonicMs() const override { return elapsed_.elapsed(); }

private:
    QElapsedTimer elapsed_;
};

// A clock that only moves when told to: the tests' time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0)))
        : now_(std::move(start)) {}

    QDateTime now() const override { return now_; }
    std::int64_t monotonicMs() const override { return monotonic_; }

    void advance(std::int64_t ms)
    {
        now_ = now_.addMSecs(ms);
        monotonic_ += ms;
    }
    // Moves the wall clock only (as a user changing the system time would).
    void setNow(const QDateTime& t) { now_ = t; }

private:
    QDateTime now_;
    std::int64_t monotonic_ = 0;
};

} // namespace zendrell
