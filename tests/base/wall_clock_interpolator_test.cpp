#include "base/wall_clock_interpolator.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

// A machine whose tick counter runs at 3 ticks per microsecond.
class FakeSource final : public WallClockInterpolator::Source {
public:
    std::uint64_t tick = 1'000'000;
    std::int64_t ns = 1'780'000'000'000'000'000; // some day in 2026
    std::int64_t offsetMs = 2 * 3'600'000;
    bool hasTicks = true;
    mutable int realtimeReads = 0;
    mutable int offsetReads = 0;

    std::uint64_t ticks() const override { return hasTicks ? tick : 0; }
    std::int64_t realtimeNs() const override
    {
        ++realtimeReads;
        return ns;
    }
    std::int64_t zoneOffsetMs(std::int64_t) const override
    {
        ++offsetReads;
        return offsetMs;
    }
    void pass(std::int64_t nanoseconds)
    {
        ns += nanoseconds;
        tick += static_cast<std::uint64_t>(nanoseconds * 3 / 1000);
    }
    std::int64_t expected() const { return ns / 1'000'000 + offsetMs; }
};

TEST(WallClockInterpolator, FollowsTheClockToTheMillisecondWithoutReadingIt)
{
    FakeSource src;
    WallClockInterpolator wall(src);
    EXPECT_EQ(wall.localMs(), src.expected());
    src.pass(60'000'000); // measures the tick rate
    EXPECT_EQ(wall.localMs(), src.expected());
    const int reads = src.realtimeReads;
    // Odd steps across many milliseconds within one synchronisation period.
    for (int i = 0; i < 1000; ++i) {
        src.pass(173'333);
        EXPECT_NEAR(static_cast<double>(wall.localMs()), static_cast<double>(src.expected()), 1.0) << i;
    }
    EXPECT_EQ(src.realtimeReads, reads + 0);
    // Past 200 ms of ticks it synchronises again.
    src.pass(30'000'000);
    EXPECT_EQ(wall.localMs(), src.expected());
    EXPECT_EQ(src.realtimeReads, reads + 1);
}

// Inside the ticks it gives, every reading stays below the bound and reads
// no clock; at the first tick past them a reading reaches the bound or
// synchronises. A bound past the next synchronisation ends the span there.
TEST(WallClockInterpolator, SaysForHowManyTicksItReadsBelowABound)
{
    FakeSource src;
    WallClockInterpolator wall(src);
    const std::int64_t first = wall.localMs();
    EXPECT_EQ(wall.ticksBelow(first + 10, src.tick).length, 0u); // the rate not measured yet
    src.pass(60'000'000);
    for (const std::int64_t ahead : {0, 1, 37, 150, 10'000}) {
        SCOPED_TRACE(ahead);
        src.pass(123'457);
        const std::int64_t bound = wall.localMs() + ahead;
        const TickSpan span = wall.ticksBelow(bound, src.tick);
        const int reads = src.realtimeReads;
        std::uint64_t inside = 0;
        while (span.covers(src.tick)) {
            ASSERT_LT(wall.localMs(), bound);
            src.tick += 1;
            ++inside;
            if (inside > 3 * 300'000)
                break;
        }
        EXPECT_EQ(src.realtimeReads, reads);
        // Just past the span: the bound is reached, or the clock is read.
        src.ns += static_cast<std::int64_t>(inside) * 1000 / 3;
        const std::int64_t past = wall.localMs();
        EXPECT_TRUE(past >= bound || src.realtimeReads > reads) << past << " " << bound;
        if (ahead == 0) {
            EXPECT_EQ(inside, 0u);
        }
        if (ahead == 37) {
            EXPECT_NEAR(static_cast<double>(inside), 37 * 3000.0, 3000.0);
        }
        if (ahead == 10'000) {
            EXPECT_EQ(src.realtimeReads, reads + 1); // the span ended at the synchronisation
        }
        src.pass(1'000'000);
        wall.localMs();
    }
}

TEST(WallClockInterpolator, TakesUpASetClockAndAZoneChangeAtTheNextSynchronisation)
{
    FakeSource src;
    WallClockInterpolator wall(src);
    wall.localMs();
    src.pass(60'000'000);
    wall.localMs();
    src.ns += 3'600'000'000'000; // the system time set an hour on
    src.offsetMs += 1'800'000;   // and the zone half an hour
    src.pass(199'000'000);
    EXPECT_EQ(wall.localMs(), src.expected() - 5'400'000); // not yet seen

    src.pass(2'000'000);
    EXPECT_EQ(wall.localMs(), src.expected());
    src.pass(1'234'567);
    EXPECT_EQ(wall.localMs(), src.expected());
    // Set back: measured anew, right at once.
    src.ns -= 7'200'000'000'000;
    src.pass(250'000'000);
    EXPECT_EQ(wall.localMs(), src.expected());
    src.pass(10'000'000);
    EXPECT_EQ(wall.localMs(), src.expected());
}

TEST(WallClockInterpolator, WithoutATickCounterEveryReadingGoesToTheClock)
{
    FakeSource src;
    src.hasTicks = false;
    WallClockInterpolator wall(src);
    for (int i = 0; i < 10; ++i) {
        src.ns += 400'000;
        EXPECT_EQ(wall.localMs(), src.expected());
    }
    EXPECT_EQ(src.realtimeReads, 10);
    EXPECT_EQ(src.offsetReads, 1); // the offset is taken every 250 ms only
}

} // namespace
} // namespace zendrell
