#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

struct Reading {
    std::int64_t atMs;
    std::int64_t rate;
    std::int64_t lastScanNs;
    QString text;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os)
{
    *os << r.atMs << "ms " << r.rate << "/s " << r.lastScanNs << "ns \"" << r.text.toStdString() << '"';
}

// Records what the meter shows whenever it changes.
class MeterView final : public View {
public:
    MeterView(const Controller& c, const ManualClock& clock) : c_(c), clock_(clock) {}
    void scanMeterChanged() override
    {
        const ScanMeter& m = c_.scanMeter();
        seen.push_back({clock_.monotonicMs(), m.scansPerSecond(), m.lastScanNs(), m.text()});
    }
    std::vector<Reading> seen;

private:
    const Controller& c_;
    const ManualClock& clock_;
};

// "input 1 out 2" yields ten times a scan: opening, four splitting steps, one
// evaluation step, a read, a drive, the line's end and the scan's end.
const QString TenYieldRule = QStringLiteral("input 1 out 2");

} // namespace

TEST(ScanMeter, ShowsTheRateSinceTheLastRefreshAndTheLastScanWhileRunning)
{
    Rig rig;
    MeterView view(rig.controller, rig.clock);
    rig.controller.setView(&view);
    const QString nbsp(QChar(0x00a0));

    // 100 µs a yield (1 ms a scan) for 600 ms, then 50 µs (0.5 ms a scan).
    rig.onYield = [&](long) { rig.clock.advanceNs(rig.clock.monotonicMs() < 600 ? 100'000 : 50'000); };
    rig.run(TenYieldRule, 6000 + 9000);
    EXPECT_EQ(view.seen, (std::vector<Reading>{
                             {500, 1000, 1'000'000, QStringLiteral("1") + nbsp + QStringLiteral("000 scans/s, last scan 1.0 ms")},
                             // 100 scans of 1 ms and 800 of 0.5 ms in the last 500 ms
                             {1000, 1800, 500'000, QStringLiteral("1") + nbsp + QStringLiteral("800 scans/s, last scan 500 \u00b5s")},
                             {1050, 0, -1, QString()}, // stopped: nothing shows
                         }));
    EXPECT_FALSE(rig.controller.scanMeter().running());

    // Idle for ten seconds, then a slower run: counted afresh from its start.
    view.seen.clear();
    rig.clock.advance(10'000);
    rig.onYield = [&](long) { rig.clock.advanceNs(200'000); };
    rig.run(TenYieldRule, 2600);
    ASSERT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(view.seen[0].atMs, 11'550);
    EXPECT_EQ(view.seen[0].text, QStringLiteral("500 scans/s, last scan 2.0 ms"));
    EXPECT_EQ(view.seen[1].text, QString());
}

TEST(ScanMeter, ARunThatEndsBeforeScanningShowsNothing)
{
    Rig rig;
    MeterView view(rig.controller, rig.clock);
    rig.controller.setView(&view);
    rig.onYield = [&](long) { rig.clock.advance(100); };
    rig.run(QStringLiteral("inptu 1 out 2"));
    rig.run(QString());
    EXPECT_TRUE(view.seen.empty());
    EXPECT_EQ(rig.controller.scanMeter().text(), QString());
}

TEST(ScanMeter, FormatsDurationsAndCounts)
{
    const struct {
        std::int64_t ns;
        const char* text;
    } durations[] = {
        {0, "0 ns"},           {850, "850 ns"},          {999, "999 ns"},         {1000, "1.0 \u00b5s"},
        {2449, "2.4 \u00b5s"}, {9960, "10 \u00b5s"},     {12'345, "12 \u00b5s"},  {999'600, "1.0 ms"},
        {1'500'000, "1.5 ms"}, {3'200'000'000, "3.2 s"}, {125'000'000'000, "125 s"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(ScanMeter::durationText(d.ns), QString::fromUtf8(d.text)) << d.ns;

    const struct {
        std::int64_t n;
        const char* text;
    } counts[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1'234'567, "1 234 567"}, {12'345'678, "12 345 678"}};
    for (const auto& c : counts)
        EXPECT_EQ(ScanMeter::groupedDigits(c.n), QString::fromUtf8(c.text).replace(u' ', QChar(0x00a0))) << c.n;
}
