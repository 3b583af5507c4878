#include "qt_event_pump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zendrell {

QtEventPump::QtEventPump(std::chrono::microseconds period, TimeSource now)
    : period_(period), now_(now), lastCheck_(now_()), lastDispatch_(lastCheck_)
{
}

QtEventPump::~QtEventPump()
{
    sleepNotifier_.reset();
    if (sleepFd_ >= 0)
        ::close(sleepFd_);
}

void QtEventPump::sleepFor(std::int64_t ns)
{
    woken_ = false;
    if (ns <= 0 || !QCoreApplication::instance())
        return;
    if (sleepFd_ < 0) {
        sleepFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (sleepFd_ < 0) {
            dispatch();
            return;
        }
        sleepNotifier_ = std::make_unique<QSocketNotifier>(sleepFd_, QSocketNotifier::Read);
        QObject::connect(sleepNotifier_.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expirations = 0;
            if (::read(sleepFd_, &expirations, sizeof expirations) > 0)
                expired_ = true;
        });
    }
    // An expiry of an earlier, woken sleep must not end this one. After a
    // sleep that ended by its expiry, read then, there is none to take.
    if (mayHoldExpiry_) {
        std::uint64_t stale = 0;
        (void)!::read(sleepFd_, &stale, sizeof stale);
    }
    itimerspec wakeAt{};
    wakeAt.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    wakeAt.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    expired_ = false;
    if (::timerfd_settime(sleepFd_, 0, &wakeAt, nullptr) != 0) {
        dispatch();
        return;
    }
    mayHoldExpiry_ = true;
    while (!expired_ && !woken_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A one-shot timer whose expiry was read holds no other.
    mayHoldExpiry_ = !expired_;
    if (!expired_) {
        const itimerspec off{};
        ::timerfd_settime(sleepFd_, 0, &off, nullptr);
    }
    ++dispatches_;
    lastDispatch_ = now_();
    lastCheck_ = lastDispatch_;
}

void QtEventPump::check()
{
    const Clock::time_point now = now_();
    const auto sinceCheck = now - lastCheck_;
    lastCheck_ = now;
    if (sinceCheck < period_ / 8) {
        if (stride_ < MaxStride)
            stride_ *= 2;
    } else if (sinceCheck > period_ / 2) {
        const auto quarter = std::chrono::duration_cast<Clock::duration>(period_ / 4);
        stride_ = static_cast<std::uint32_t>(std::max<std::int64_t>(1, stride_ * quarter.count() / sinceCheck.count()));
    }
    passYields(stride_);
    if (now - lastDispatch_ >= period_)
        dispatch();
}

void QtEventPump::dispatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    ++dispatches_;
    // Measured after the dispatch: a handler that ran long (a modal box, a
    // sound) does not make the next dispatch come at once.
    lastDispatch_ = now_();
    lastCheck_ = lastDispatch_;
}

} // namespace zendrell
