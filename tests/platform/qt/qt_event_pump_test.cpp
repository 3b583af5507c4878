#include "platform/qt/qt_event_pump.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>
#include <QTimer>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

using namespace std::chrono_literals;
using Clock = QtEventPump::Clock;

// The tests' time: moves only when told to.
Clock::time_point fakeNow;
Clock::time_point readFakeNow() { return fakeNow; }

class QtEventPumpTest : public ::testing::Test {
protected:
    // The fake time starts afresh before the pump reads it.
    bool timeReset_ = (fakeNow = Clock::time_point(1h), true);
    QtEventPump pump{500us, &readFakeNow};

    // Yields until events were dispatched, at most `limit` times; returns the yields taken.
    long yieldsUntilDispatch(long limit)
    {
        const std::uint64_t before = pump.dispatches();
        for (long n = 1; n <= limit; ++n) {
            pump.yield();
            if (pump.dispatches() != before)
                return n;
        }
        return -1;
    }
};

TEST_F(QtEventPumpTest, NoDispatchBeforeThePeriodHasPassed)
{
    for (int i = 0; i < 100000; ++i)
        pump.yield();
    fakeNow += 499us;
    for (int i = 0; i < 100000; ++i)
        pump.yield();
    EXPECT_EQ(pump.dispatches(), 0u);
}

TEST_F(QtEventPumpTest, FastYieldsDispatchOncePerPeriod)
{
    // A yield of 10 ns: the clock is read every so many yields, events are
    // dispatched once per period, about 100 us late at most.
    long dispatchesSeen = 0;
    long yields = 0;
    for (int period = 0; period < 20; ++period) {
        for (int i = 0; i < 50'000; ++i) {
            fakeNow += 10ns;
            pump.yield();
            ++yields;
        }
        dispatchesSeen = static_cast<long>(pump.dispatches());
    }
    // 20 periods of 0.5 ms passed.
    EXPECT_GE(dispatchesSeen, 18);
    EXPECT_LE(dispatchesSeen, 20);
    EXPECT_GT(pump.stride(), 64u);
    // Between two clock reads no more than a quarter period passes.
    EXPECT_LE(pump.stride() * 10ns, 125us);
}

TEST_F(QtEventPumpTest, SlowYieldsReadTheClockEveryTime)
{
    // Let the stride grow first, as during a fast scan.
    for (int i = 0; i < 1'000'000; ++i)
        pump.yield();
    EXPECT_EQ(pump.stride(), QtEventPump::maxStride());
    // Then yields of 300 us each (a slow port): the slowness is seen at the
    // next clock read, at most one full stride later.
    long firstDispatch = -1;
    for (long n = 1; n <= 5000 && firstDispatch < 0; ++n) {
        fakeNow += 300us;
        const auto before = pump.dispatches();
        pump.yield();
        if (pump.dispatches() != before)
            firstDispatch = n;
    }
    ASSERT_GT(firstDispatch, 0);
    EXPECT_LE(firstDispatch, static_cast<long>(QtEventPump::maxStride()));
    // From then on the clock is read at every yield and events are
    // dispatched at every second one (600 us >= one period).
    EXPECT_EQ(pump.stride(), 1u);
    const auto before = pump.dispatches();
    for (int i = 0; i < 10; ++i) {
        fakeNow += 300us;
        pump.yield();
    }
    EXPECT_EQ(pump.stride(), 1u);
    EXPECT_EQ(pump.dispatches() - before, 5u);
}

TEST_F(QtEventPumpTest, DispatchRunsPendingQtEvents)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    fakeNow += 500us;
    EXPECT_GT(yieldsUntilDispatch(100), 0);
    EXPECT_TRUE(fired);
}

// On the real clock: a click or tick posted during a run of fast yields is
// handled within about one period. The median of several rounds is judged,
// so that a busy machine taking the processor away once does not count.
TEST(QtEventPumpRealTime, PostedEventIsHandledWithinAboutOnePeriod)
{
    QtEventPump pump;
    std::vector<qint64> latencies;
    for (int round = 0; round < 11; ++round) {
        bool fired = false;
        QElapsedTimer sincePost;
        QTimer::singleShot(0, [&] { fired = true; });
        sincePost.start();
        while (!fired && sincePost.elapsed() < 1000)
            pump.yield();
        ASSERT_TRUE(fired);
        latencies.push_back(sincePost.nsecsElapsed());
    }
    std::sort(latencies.begin(), latencies.end());
    EXPECT_LT(latencies[latencies.size() / 2], 1'500'000);
}


// A fixed-cycle sleep on the real clock: it lasts at least what was asked,
// with the timer's nanoseconds (not Qt's whole milliseconds), events run
// meanwhile, and wake() from a handler ends it early.
TEST(QtEventPumpRealTime, SleepRunsEventsForItsTimeAndWakeEndsIt)
{
    QtEventPump pump;
    for (const std::int64_t ns : {300'000, 1'500'000}) {
        QElapsedTimer slept;
        slept.start();
        pump.sleepFor(ns);
        EXPECT_GE(slept.nsecsElapsed(), ns);
        EXPECT_LT(slept.nsecsElapsed(), ns + 500'000'000) << "returned at all";
    }
    bool fired = false;
    QTimer::singleShot(1, [&] {
        fired = true;
        pump.wake();
    });
    QElapsedTimer slept;
    slept.start();
    pump.sleepFor(20'000'000'000);
    EXPECT_TRUE(fired);
    EXPECT_LT(slept.elapsed(), 10'000);
    // A wake before the sleep began does not cut the next one short.
    pump.wake();
    slept.restart();
    pump.sleepFor(2'000'000);
    EXPECT_GE(slept.nsecsElapsed(), 2'000'000);
}

} // namespace
} // namespace zendrell
