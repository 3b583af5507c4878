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
