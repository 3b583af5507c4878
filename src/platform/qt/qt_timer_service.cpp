/*
 * Drives an interval timer from a QTimer: restart() starts or stops it according to ticking() and
 * interval(), and each timeout calls the callback.
 */
#include "qt_timer_service.h"

#include <QTimer>

namespace zendrell {

namespace {

class QtIntervalTimer final : public IntervalTimerBase {
public:
    explicit QtIntervalTimer(std::function<void()> onTick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    }

private:
    void restart() override
    {
        // Calling start() on a running QTimer restarts it, so the phase counts anew from here.
        if (ticking())
            timer_.start(interval());
        else
            timer_.stop();
    }

    QTimer timer_;
};

} // namespace

std::unique_ptr<IntervalTimer> QtTimerService::createTimer(std::function<void()> onTick)
{
    return std::make_unique<QtIntervalTimer>(std::move(onTick));
}

} // namespace zendrell
