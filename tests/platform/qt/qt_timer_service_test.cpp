/*
 * Runs interval timers on Qt's event loop: a test makes a timer with a callback, sets its
 * interval, enables it and enters the loop until enough ticks have come. A single shot after 2000
 * ms also quits the loop, so a timer that stays silent ends in a failed check and not in a hang.
 */
#include "platform/qt/qt_timer_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

// These run Qt's own timers, so they take real time: a few tens of
// milliseconds each, spent in the event loop, not asleep.

TEST(QtTimerService, FirstTickIsNeverEarly)
{
    QtTimerService service;
    QElapsedTimer since;
    qint64 tickedAtNs = -1;
    QEventLoop loop;
    auto timer = service.createTimer([&] {
        if (tickedAtNs < 0)
            tickedAtNs = since.nsecsElapsed();
        loop.quit();
    });
    timer->setInterval(25);
    // Started before the timer is enabled, so the measured time can't come out shorter than the
    // real wait.
    since.start();
    timer->setEnabled(true);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(tickedAtNs, 0);
    EXPECT_GE(tickedAtNs, 25'000'000);
    EXPECT_LT(tickedAtNs, 200'000'000);
}

TEST(QtTimerService, KeepsTickingUntilSwitchedOff)
{
    QtTimerService service;
    int ticks = 0;
    QEventLoop loop;
    // Declared before it is assigned because the callback refers to it.
    std::unique_ptr<IntervalTimer> timer;
    timer = service.createTimer([&] {
        // Switches the timer off from within its own tick, then waits 30 ms, six intervals, in
        // which a further tick would raise the count to 4.
        if (++ticks == 3) {
            timer->setEnabled(false);
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
        }
    });
    timer->setInterval(5);
    timer->setEnabled(true);
    EXPECT_TRUE(timer->isEnabled());
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isEnabled());
}

TEST(QtTimerService, IntervalZeroNeverTicks)
{
    QtTimerService service;
    int zeroTicks = 0;
    int otherTicks = 0;
    QEventLoop loop;
    // Interval and enabling are set in both orders. A plain QTimer at 0 would fire at each pass of
    // the loop; the other timer's five ticks of 4 ms give it time to show.
    auto zero = service.createTimer([&] { ++zeroTicks; });
    zero->setEnabled(true);
    zero->setInterval(0);
    auto zeroFirst = service.createTimer([&] { ++zeroTicks; });
    zeroFirst->setInterval(0);
    zeroFirst->setEnabled(true);
    auto other = service.createTimer([&] {
        if (++otherTicks == 5)
            loop.quit();
    });
    other->setInterval(4);
    other->setEnabled(true);
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(otherTicks, 5);
    EXPECT_EQ(zeroTicks, 0);
    EXPECT_TRUE(zero->isEnabled());
    EXPECT_EQ(zero->interval(), 0);
}

TEST(QtTimerService, SettingTheIntervalRestartsTheWait)
{
    QtTimerService service;
    QElapsedTimer since;
    qint64 tickedAtMs = -1;
    QEventLoop loop;
    auto timer = service.createTimer([&] {
        tickedAtMs = since.elapsed();
        loop.quit();
    });
    timer->setInterval(20);
    timer->setEnabled(true);
    // 10 ms later the interval is set again: the tick comes 30 ms after that.
    QTimer::singleShot(10, [&] {
        // Timed from the second setting: had the first wait of 20 ms gone on, the tick would come
        // after about 10 ms here.
        since.start();
        timer->setInterval(30);
    });
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(tickedAtMs, 30);
}

} // namespace
} // namespace zendrell
