/*
 * Checks the end signal that passes from a sound's backend to the thread waiting for it: an end
 * already reported costs no wait, a missing one costs the whole limit, and one from another thread
 * cuts the wait short.
 */
#include "platform/sound/sound_finish_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zendrell {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

TEST(FinishWait, AnEndReportedBeforeTheWaitIsSeenAtOnce)
{
    FinishWait done;
    done.finish();
    EXPECT_TRUE(done.finished());
    EXPECT_TRUE(done.waitFor(0ms));
}

TEST(FinishWait, AnEndThatNeverComesStopsTheWaitAtTheLimit)
{
    FinishWait done;
    const auto begin = Steady::now();
    EXPECT_FALSE(done.waitFor(30ms));
    const auto waited = Steady::now() - begin;
    EXPECT_GE(waited, 30ms);
    EXPECT_LT(waited, 2s);
    EXPECT_FALSE(done.finished());
}

TEST(FinishWait, AnEndFromAnotherThreadWakesTheWaiter)
{
    FinishWait done;
    const auto begin = Steady::now();
    // Declared after done, so it is joined before done goes away.
    std::jthread library([&done] {
        done.finish();
        done.finish(); // a second report changes nothing
    });
    EXPECT_TRUE(done.waitFor(20s));
    EXPECT_LT(Steady::now() - begin, 10s);
}

} // namespace
} // namespace zendrell
