#pragma once

#include "host/clock.h"

namespace zendrell {

// A clock that only moves when told to: simulated time, for the tests and
// for the scenarios zendrell-check plays. The monotonic count
// runs in nanoseconds; the wall clock and the millisecond count follow it in
// whole milliseconds.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0)))
        : now_(std::move(start)), localMs_(toLocalMs(now_)) {}

    QDateTime now() const override { return now_; }
    std::int64_t monotonicMs() const override { return monotonicNs_ / NsPerMs; }
    std::int64_t monotonicNs() const override { return monotonicNs_; }
    std::int64_t localMs() const override { return localMs_; }

    void advance(std::int64_t ms) { advanceNs(ms * NsPerMs); }
    void advanceNs(std::int64_t ns)
    {
        const std::int64_t msBefore = monotonicMs();
        monotonicNs_ += ns;
        if (const std::int64_t ms = monotonicMs() - msBefore; ms != 0) {
            now_ = now_.addMSecs(ms);
            localMs_ = toLocalMs(now_);
        }
    }
    // Moves the wall clock only (as a user changing the system time would).
    void setNow(const QDateTime& t)
    {
        now_ = t;
        localMs_ = toLocalMs(now_);
    }

private:
    static constexpr std::int64_t NsPerMs = 1'000'000;
    QDateTime now_;
    std::int64_t localMs_;
    std::int64_t monotonicNs_ = 0;
};

} // namespace zendrell
