#pragma once

#include "base/clock.h"

namespace zendrell {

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
