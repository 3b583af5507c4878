// A day in the life of a controller: a 100-line program that uses every
// family of points runs from 31 January 23:00 to 1 February 23:59:50 on the
// manual clock, ten seconds a scan, across midnight and a month end. The
// calendar events switch at their exact moments, the counters count every
// switch-on exactly, and the event log wraps by its rules through thousands
// of lines.
#include "support/rig.h"

#include <QDateTime>
#include <QFile>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace zendrell::test {
namespace {

constexpr std::size_t I(int n) { return static_cast<std::size_t>(n); }

constexpr std::int64_t ScanMs = 10'000;
constexpr int Scans = 9000; // scan i runs at 23:00:00 + i * 10 s

// Every event-log write, in order: the line it went to and its text.
class LogRecorder final : public View {
public:
    explicit LogRecorder(const Controller& controller) : controller_(controller) {}
    void logLineChanged(int index) override { writes.emplace_back(index, controller_.log().line(index)); }
    std::vector<std::pair<int, QString>> writes;

private:
    const Controller& controller_;
};

// The program (tools/soak/day.cde, which tools/soak.sh runs too): first the
// rules whose counts are checked (timer 1 while input 1 is on and message 4 at
// its time-out, message 1 and counter 2 at each flash, counter 3 counting
// counter 2's tens, counter 1 and message 2 at daily event 71, message 3 at
// date event 61, the sound at daily event 72, counter 4 counting input 1 in
// fives with message 5), then rules that keep the other points busy, and last
// the latch that toggles at every scan: the scan's end.
QString dayProgram()
{
    QFile file(QStringLiteral(ZENDRELL_SOURCE_DIR "/tools/soak/day.cde"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString when(std::int64_t localMs)
{
    const QDateTime t = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).addMSecs(localMs);
    return t.toString(QStringLiteral("dd/MM HH:mm:ss"));
}

std::string joined(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }

TEST(DayLongRun, EveryPointFamilyKeepsItsRulesThroughADayAcrossAMonthEnd)
{
    Rig rig;
    rig.clock.setNow(QDateTime(QDate(2026, 1, 31), QTime(23, 0)));
    SetupModel& s = rig.setup;
    s.timerPresets[I(1)].set(QStringLiteral("30000"));
    s.timerPresets[I(2)].set(QStringLiteral("20000"));
    s.timerPresets[I(3)].set(QStringLiteral("5000"));
    s.timerPresets[I(4)].set(QStringLiteral("65535"));
    for (auto [k, preset] : {std::pair{1, "999"}, {2, "10"}, {3, "999"}, {4, "5"}})
        s.counterPresets[I(k)].set(QString::fromLatin1(preset));
    s.flash.set(QStringLiteral("10000")); // one flasher tick per scan
    const QStringList texts{QString(), QStringLiteral("flash"), QStringLiteral("daily 71"), QStringLiteral("date 61"),
                            QStringLiteral("timer 1"), QStringLiteral("fifth")};
    for (int k = 1; k <= 5; ++k)
        s.messages[I(k)].set(texts[k]);

    CalendarFields& cal = s.calendar;
    const struct {
        int n;
        const char* on;
        const char* off;
        bool latch;
    } dates[] = {
        {1, "31/01/2026    23:30", "01/02/2026    00:30", false}, // across midnight and the month end
        {2, "01/02/2026    00:00", "01/02/2026    00:01", false},
        {3, "31/01/2026    23:00", "31/01/2026    23:10", false}, // on when the run starts
        {4, "01/02/2026    12:00", "01/02/2026    12:00", true},  // latched
        {5, "31/01/2026    23:59", "01/02/2026    00:00", false},
        {6, "01/02/2026    23:59", "02/02/2026    00:05", false}, // still on at the end
        {7, "28/02/2026    08:00", "28/02/2026    09:00", false}, // after the run
        {8, "01/02/2026    10:00", "01/02/2026    09:00", false}, // off before on: never
    };
    for (const auto& d : dates) {
        cal.dateOn[I(d.n)].set(QString::fromLatin1(d.on));
        cal.dateOff[I(d.n)].set(QString::fromLatin1(d.off));
        cal.latch[I(d.n)].set(d.latch);
        ASSERT_EQ(cal.dateOn[I(d.n)].text(), QString::fromLatin1(d.on));
    }
    const struct {
        int n;
        const char* start;
        int minutes;
    } dailies[] = {
        {1, "23:30", 10}, {2, "00:00", 1}, {3, "23:05", 0},  {4, "12:00", 60},
        {5, "22:00", 90}, {6, "06:15", 45}, {7, "00:30", 30}, {8, "18:00", 5},
    };
    for (const auto& d : dailies) {
        cal.dayStart[I(d.n)].set(QString::fromLatin1(d.start));
        cal.dayMinutes[I(d.n)].set(QString::number(d.minutes));
        ASSERT_EQ(cal.dayMinutes[I(d.n)].text(), QString::number(d.minutes));
    }

    LogRecorder log(rig.controller);
    rig.controller.setView(&log);

    // At the end of every scan (latch 15 toggles): the calendar flags as the
    // scan saw them, then the next scan's inputs and clock. Input 1 is on for
    // six scans and off for six, the other inputs follow slower patterns.
    std::map<int, QStringList> switches; // point -> "time on" / "time off"
    std::array<bool, 100> seen{};
    bool scanMark = false;
    int scan = 0;
    rig.onYield = [&](long) {
        const bool mark = rig.controller.state().outputValues[15];
        if (mark == scanMark)
            return;
        scanMark = mark;
        for (int n = 1; n <= 8; ++n) {
            for (int point : {60 + n, 70 + n}) {
                const bool on = point < 70 ? rig.controller.dateFlag(n) : rig.controller.dailyFlag(n);
                if (on != seen[I(point)])
                    switches[point] << when(rig.clock.localMs()) + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
                seen[I(point)] = on;
            }
        }
        if (++scan == Scans) {
            rig.controller.stop();
            return;
        }
        std::vector<int> inputs;
        if ((scan / 6) % 2 == 1)
            inputs.push_back(1);
        if ((scan / 7) % 3 == 0)
            inputs.push_back(2);
        if ((scan / 11) % 2 == 0)
            inputs.push_back(4);
        rig.setInputs(inputs);
        rig.clock.advance(ScanMs);
    };
    const QString code = dayProgram();
    ASSERT_EQ(code.count(QStringLiteral("\r\n")) + 1, 100);
    rig.run(code, 100'000'000);

    ASSERT_EQ(scan, Scans) << "the run ended early: " << joined(rig.dialogs.texts());
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << joined(rig.dialogs.texts());
    EXPECT_EQ(rig.clock.now(), QDateTime(QDate(2026, 2, 1), QTime(23, 59, 50)));

    // The calendar: on at the first scan at or after the moment, off at the
    // first scan after it, to the second, on both days.
    const std::map<int, QStringList> expected{
        {61, {"31/01 23:30:00 on", "01/02 00:30:10 off"}},
        {62, {"01/02 00:00:00 on", "01/02 00:01:10 off"}},
        {63, {"31/01 23:00:00 on", "31/01 23:10:10 off"}},
        {64, {"01/02 12:00:00 on"}},
        {65, {"31/01 23:59:00 on", "01/02 00:00:10 off"}},
        {66, {"01/02 23:59:00 on"}},
        {71, {"31/01 23:30:00 on", "31/01 23:40:10 off", "01/02 23:30:00 on", "01/02 23:40:10 off"}},
        {72, {"01/02 00:00:00 on", "01/02 00:01:10 off"}},
        // No minutes: on only at the reading that equals its start.
        {73, {"31/01 23:05:00 on", "31/01 23:05:10 off", "01/02 23:05:00 on", "01/02 23:05:10 off"}},
        {74, {"01/02 12:00:00 on", "01/02 13:00:10 off"}},
        {75, {"31/01 23:00:00 on", "31/01 23:30:10 off", "01/02 22:00:00 on", "01/02 23:30:10 off"}},
        {76, {"01/02 06:15:00 on", "01/02 07:00:10 off"}},
        {77, {"01/02 00:30:00 on", "01/02 01:00:10 off"}},
        {78, {"01/02 18:00:00 on", "01/02 18:05:10 off"}},
    };
    for (int n = 1; n <= 8; ++n) {
        for (int point : {60 + n, 70 + n}) {
            const auto want = expected.find(point);
            EXPECT_EQ(joined(switches[point]), want == expected.end() ? std::string() : joined(want->second))
                << "point " << point;
        }
    }

    // The counters: 4500 flashes counted in tens, 750 switch-ons of input 1
    // in fives, and daily event 71 on both evenings.
    const CounterBank& c = rig.controller.counters();
    EXPECT_EQ(c.value(1), 2);
    EXPECT_EQ(c.value(2), 10) << "the last ten, not yet reset";
    EXPECT_EQ(c.value(3), 450);
    EXPECT_EQ(c.value(4), 5);
    EXPECT_EQ(c.display(3).text(), QStringLiteral("450"));
    EXPECT_EQ(rig.sound.played, QStringList{QString()});

    // The event log: every line written where the cursor rules put it, so
    // that the k-th write since the start went to line k mod 201.
    std::map<QString, int> counts;
    for (const auto& [index, text] : log.writes)
        ++counts[text.mid(text.indexOf(QStringLiteral("  ")) + 2)];
    const std::map<QString, int> wantCounts{
        {"Started", 1}, {"flash", 4500}, {"daily 71", 2}, {"date 61", 1},
        {"timer 1", 750}, {"fifth", 150}, {"Wave File Played", 1}, {"Stopped", 1},
    };
    EXPECT_EQ(counts, wantCounts);
    ASSERT_EQ(log.writes.size(), 5406u);
    for (std::size_t k = 0; k < log.writes.size(); ++k)
        ASSERT_EQ(log.writes[k].first, static_cast<int>(k % 201)) << "write " << k << ": " << log.writes[k].second.toStdString();
    const EventLog& shown = rig.controller.log();
    const int cursor = static_cast<int>(log.writes.size() % 201);
    EXPECT_EQ(shown.cursor(), cursor);
    for (int line = 0; line < EventLog::LineCount; ++line) {
        const QString want = line < cursor ? log.writes[log.writes.size() - static_cast<std::size_t>(cursor - line)].second
                                           : QString();
        ASSERT_EQ(shown.line(line), want) << "line " << line;
    }
    EXPECT_TRUE(shown.line(cursor - 1).endsWith(QStringLiteral("  Stopped")));
}

} // namespace
} // namespace zendrell::test
