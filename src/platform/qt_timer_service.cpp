/*
 * Turns an interval and an enabled flag into a running or stopped QTimer, whose timeouts call the
 * given callback. Both setters store their value before calling restart(), which reads the two
 * fields.
 */
#include "qt_timer_service.h"

#include <QTimer>

namespace zendrell {

namespace {

class QtIntervalTimer final : public IntervalTimer {
public:
    explicit QtIntervalTimer(std::function<void()> onTick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
    }

    void setInterval(int ms) override
    {
        interval_ = ms;
        restart();
    }
    int interval() const override { return interval_; }

    void setEnabled(bool on) override
    {
        if (on == enabled_)
            return;
        enabled_ = on;
        restart();
    }
    bool isEnabled() const override { return enabled_; }

private:
    void restart()
    {
        // An interval of 250 set while disabled is only stored; setEnabled(true) then starts the
        // QTimer at 250 ms.
        if (enabled_ && interval_ > 0)
            timer_.start(interval_);
        else
            timer_.stop();
    }

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace

std::unique_ptr<IntervalTimer> QtTimerService::createTimer(std::function<void()> onTick)
{
    return std::make_unique<QtIntervalTimer>(std::move(onTick));
}

} // namespace zendrell
