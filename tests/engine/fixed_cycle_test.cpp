#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

constexpr std::int64_t Ms = 1'000'000;

// "input 1 out 2" yields ten times a scan, the first time when its line opens.
const QString TenYieldRule = QStringLiteral("input 1 out 2");

// A fixed-cycle run of the ten-yield rule in which every yield costs
// `yieldNs` of the manual clock; records the clock when each scan begins.
struct CycleRun {
    Rig rig;
    std::vector<std::int64_t> scanStarts;
    std::function<std::int64_t(long scan)> yieldNs = [](long) { return 10'000; };

    void run(std::int64_t cycleNs, long scans)
    {
        rig.controller.setCyclePeriodNs(cycleNs);
        rig.onYield = [this](long n) {
            const long scan = (n - 1) / 10;
            if ((n - 1) % 10 == 0)
                scanStarts.push_back(rig.clock.monotonicNs());
            rig.clock.advanceNs(yieldNs(scan));
        };
        rig.run(TenYieldRule, scans * 10);
    }
};

} // namespace

TEST(FixedCycle, EachScanStartsOnePeriodAfterTheLastAndSleepsTheRest)
{
    CycleRun r;
    r.run(10 * Ms, 25);
    ASSERT_EQ(r.scanStarts.size(), 25u);
    for (std::size_t k = 0; k < r.scanStarts.size(); ++k)
        EXPECT_EQ(r.scanStarts[k], static_cast<std::int64_t>(k) * 10 * Ms) << k;
    const ScanStatistics& s = r.rig.controller.scanMeter().statistics();
    EXPECT_EQ(s.scans(), 25u);
    EXPECT_EQ(s.overruns(), 0u);
    EXPECT_EQ(s.minNs(), 100'000);
    EXPECT_EQ(s.maxNs(), 100'000);
    EXPECT_EQ(r.rig.sleeps, 24); // none after the scan that the stop ended
}

TEST(FixedCycle, AScanLongerThanItsCycleIsAnOverrunAndTheNextStartsAtOnce)
{
    CycleRun r;
    // Scans 3 and 4 take 15 ms at a 10 ms cycle.
    r.yieldNs = [](long scan) -> std::int64_t { return scan == 3 || scan == 4 ? 1'500'000 : 10'000; };
    r.run(10 * Ms, 8);
    const std::vector<std::int64_t> expected = {0, 10 * Ms, 20 * Ms, 30 * Ms, 45 * Ms, 60 * Ms, 70 * Ms, 80 * Ms};
    EXPECT_EQ(r.scanStarts, expected);
    const ScanStatistics& s = r.rig.controller.scanMeter().statistics();
    EXPECT_EQ(s.overruns(), 2u);
    EXPECT_EQ(s.maxNs(), 15 * Ms);
    // The scans after the long ones began 5 ms after their planned starts.
    EXPECT_EQ(s.lateness().maxNs(), 5 * Ms);
}

TEST(FixedCycle, EachScanIsTimedAgainstItsPlannedStart)
{
    CycleRun r;
    // The sleep before the sixth scan ends 3 ms late, as on a busy machine.
    bool overslept = false;
    r.rig.whileSleeping = [&] {
        if (!overslept && r.scanStarts.size() == 5) {
            overslept = true;
            r.rig.clock.advanceNs(3 * Ms);
        }
    };
    r.run(10 * Ms, 25);
    ASSERT_EQ(r.scanStarts.size(), 25u);
    EXPECT_EQ(r.scanStarts[5], 53 * Ms);
    EXPECT_EQ(r.scanStarts[6], 60 * Ms); // back on the plan
    const DurationHistogram& late = r.rig.controller.scanMeter().statistics().lateness();
    EXPECT_EQ(late.count(), 24u); // the first scan has no planned start
    EXPECT_EQ(late.percentileNs(50), 0);
    EXPECT_EQ(late.maxNs(), 3 * Ms);
    EXPECT_EQ(ScanMeter::latenessText(late), QStringLiteral("lateness p50 0 ns, p99 3.0 ms, max 3.0 ms"));
}

TEST(FixedCycle, TimersAndTheMeterKeepTimeWhileTheScanSleeps)
{
    CycleRun r;
    // A 1 s on-delay: its output comes on in the first scan after 1 s.
    r.rig.setInputs({1});
    std::int64_t onAt = -1;
    r.rig.whileSleeping = [&] {
        if (onAt < 0 && (r.rig.data() & 4) != 0)
            onAt = r.rig.clock.monotonicNs();
    };
    r.rig.setup.code.set(QStringLiteral("input 1 out 21\ninput 21 out 3"));
    r.rig.controller.setCyclePeriodNs(20 * Ms);
    r.rig.onYield = [&](long) { r.rig.clock.advanceNs(10'000); };
    r.rig.maxYields = r.rig.pump.count + 70 * 16;
    r.rig.controller.run();
    // Started at the first scan's first line; its tick comes at a yield of
    // the scan at 1000 ms, whose second line drives output 3.
    EXPECT_GE(onAt, 1000 * Ms);
    EXPECT_LE(onAt, 1002 * Ms);
}

TEST(FixedCycle, TheMeterShowsTheOverrunsBesideTheRate)
{
    Rig rig;
    QString shown;
    struct MeterView final : View {
        Rig& rig;
        QString& shown;
        MeterView(Rig& r, QString& s) : rig(r), shown(s) {}
        void scanMeterChanged() override
        {
            if (!rig.controller.scanMeter().text().isEmpty())
                shown = rig.controller.scanMeter().text();
        }
    } view(rig, shown);
    rig.controller.setView(&view);
    rig.controller.setCyclePeriodNs(10 * Ms);
    rig.onYield = [&](long) { rig.clock.advanceNs(10'000); };
    rig.run(TenYieldRule, 10 * 120); // 1.2 s
    EXPECT_EQ(shown, QStringLiteral("100 scans/s, 0 overruns, lateness p50 0 ns, p99 0 ns, max 0 ns, last scan 100 \u00b5s"));
    // Free-running again, the meter says nothing of overruns.
    rig.controller.setCyclePeriodNs(0);
    shown.clear();
    rig.run(TenYieldRule, 10 * 6'000);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QStringLiteral("overrun"))) << qPrintable(shown);
}

TEST(FixedCycle, AStopDuringTheSleepEndsTheRunAtOnce)
{
    CycleRun r;
    r.rig.whileSleeping = [&] {
        if (r.rig.clock.monotonicNs() >= 2 * Ms && !r.rig.controller.state().stopRequested)
            r.rig.controller.stop();
    };
    r.run(1000 * Ms, 1000);
    EXPECT_EQ(r.scanStarts.size(), 1u);
    EXPECT_LT(r.rig.clock.monotonicNs(), 3 * Ms); // not the rest of the second
    EXPECT_TRUE(r.rig.controller.controls().runEnabled);
    EXPECT_EQ(r.rig.logTexts().filter(QStringLiteral("Stopped")).size(), 1);
}

TEST(DurationHistogram, PercentilesWithinTwoPercentTheLastExact)
{
    DurationHistogram h;
    EXPECT_EQ(h.percentileNs(99), 0);
    for (std::int64_t k = 1; k <= 1000; ++k)
        h.add(k * 1000);
    EXPECT_NEAR(static_cast<double>(h.percentileNs(50)), 500'000, 10'000);
    EXPECT_NEAR(static_cast<double>(h.percentileNs(99)), 990'000, 20'000);
    EXPECT_EQ(h.percentileNs(100), 1'000'000);
    EXPECT_EQ(h.minNs(), 1000);
}

TEST(ScanStatistics, MedianWithinTwoPercentMinAndMaxExact)
{
    struct Case {
        std::vector<std::int64_t> ns;
        std::int64_t median;
    } cases[] = {
        {{5}, 5},
        {{1, 2, 3, 4, 1000}, 3},
        {{100'000, 100'000, 250'000}, 100'000},
        {{1'000'000, 2'000'000, 3'000'000, 4'000'000}, 2'000'000},
        {{7'000'000'000, 9'000'000'000, 8'000'000'000}, 8'000'000'000},
    };
    for (const Case& c : cases) {
        ScanStatistics s;
        for (std::int64_t v : c.ns)
            s.add(v);
        EXPECT_EQ(s.scans(), c.ns.size());
        EXPECT_EQ(s.minNs(), *std::min_element(c.ns.begin(), c.ns.end()));
        EXPECT_EQ(s.maxNs(), *std::max_element(c.ns.begin(), c.ns.end()));
        EXPECT_NEAR(static_cast<double>(s.medianNs()), static_cast<double>(c.median), c.median * 0.02) << c.median;
    }
}
