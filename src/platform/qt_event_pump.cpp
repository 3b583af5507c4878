#include "qt_event_pump.h"

#include <QCoreApplication>
#include <algorithm>

namespace zendrell {

QtEventPump::QtEventPump(std::chrono::microseconds period, TimeSource now)
    : period_(period), now_(now), lastCheck_(now_()), lastDispatch_(lastCheck_)
{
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
    countdown_ = stride_;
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
