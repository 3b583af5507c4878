#include "qt_event_pump.h"

#include <QCoreApplication>

namespace zendrell {

QtEventPump::QtEventPump(std::chrono::microseconds period)
    : period_(period), lastCheck_(Clock::now()), lastDispatch_(lastCheck_)
{
}

void QtEventPump::check()
{
    const Clock::time_point now = Clock::now();
    const auto sinceCheck = now - lastCheck_;
    lastCheck_ = now;
    if (sinceCheck < period_ / 8) {
        if (stride_ < MaxStride)
            stride_ *= 2;
    } else if (sinceCheck > period_ / 2) {
        if (stride_ > 1)
            stride_ /= 2;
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
    lastDispatch_ = Clock::now();
    lastCheck_ = lastDispatch_;
}

} // namespace zendrell
