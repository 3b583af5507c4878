/*
 * Runs small rule programs on a rig whose clock is moved by hand, and checks how calendar events
 * drive outputs during a run and after a restart. The event's fields are filled before the run;
 * input 60+n then reads date event n and input 70+n daily event n. Where time matters, a hook
 * called at each yield moves the clock or samples the rig, and the checks follow once the run has
 * ended.
 */
#include "calendar/date_time_text.h"
#include "support/rig.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

constexpr std::size_t I(int n) { return static_cast<std::size_t>(n); }

TEST(CalendarRun, AnUnreadableStartTextEndsTheRunAtItsFirstStepAsStopped)
{
    Rig rig;
    CalendarEditor& cal = rig.session.calendar();
    cal.fields().dayStart[I(3)].set(QStringLiteral("ab:cd"));
    // The field keeps the text as typed, so the error box below comes from the run and not from
    // the edit.
    ASSERT_EQ(cal.fields().dayStart[I(3)].text(), QStringLiteral("ab:cd"));

    rig.run(QStringLiteral("out 1"));

    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(rig.dialogs.boxes[0].title, QStringLiteral("Zendrell"));
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'ab:cd' is not a valid time."));
    EXPECT_EQ(rig.controller.evaluationSteps(), 1u);
    EXPECT_EQ(rig.data(), 0); // the step ended before "out 1"
    // The run ended, and the window says so.
    EXPECT_EQ(rig.logTexts(), (QStringList{QStringLiteral("Started"), QStringLiteral("Stopped")}));
    const ControlsState& c = rig.controller.controls();
    EXPECT_FALSE(c.running());
    EXPECT_TRUE(c.menusEnabled);
    EXPECT_FALSE(c.codeReadOnly);
    EXPECT_FALSE(c.runAnimating);
}

// Runs `code` while the clock moves 250 ms at every yield and records the
// output byte against the clock.
struct Trace {
    std::vector<std::pair<std::int64_t, std::uint8_t>> points;
};

Trace runWithMovingClock(Rig& rig, const QString& code, long yields)
{
    Trace trace;
    // The byte is read just after the clock moves, so it still shows what the program worked out
    // at an earlier reading; the tests allow for this lag after a switching moment.
    rig.onYield = [&](long) {
        rig.clock.advance(250);
        trace.points.emplace_back(rig.clock.localMs(), rig.data());
    };
    rig.run(code, yields);
    // The hook refers to the local trace, so it must be gone before this function returns.
    rig.onYield = nullptr;
    return trace;
}

std::int64_t ms(int h, int mi) { return Clock::toLocalMs(QDateTime(QDate(2026, 6, 1), QTime(h, mi))); }

TEST(CalendarRun, ADateEventDrivesItsOutputBetweenItsMoments)
{
    Rig rig;
    CalendarEditor& cal = rig.session.calendar();
    cal.fields().dateOn[I(1)].set(QStringLiteral("01/06/2026    12:01"));
    cal.fields().dateOff[I(1)].set(QStringLiteral("01/06/2026    12:02"));
    const Trace trace = runWithMovingClock(rig, QStringLiteral("input 61 out 1"), 4000);
    // 4000 yields of 250 ms make 1000 s. If the trace ended before 12:03, the check that the
    // output goes off again could pass without testing anything.
    ASSERT_GT(trace.points.back().first, ms(12, 3));
    int on = 0;
    for (auto [t, data] : trace.points) {
        const bool lit = data & 1;
        on += lit;
        // The 3 s after each switching moment, 12 samples, are left unchecked, as the output may
        // follow a few yields late.
        if (t < ms(12, 1) || t > ms(12, 2) + 3000) {
            EXPECT_FALSE(lit) << t - ms(12, 0);
        } else if (t >= ms(12, 1) + 3000 && t <= ms(12, 2)) {
            EXPECT_TRUE(lit) << t - ms(12, 0);
        }
    }
    EXPECT_GT(on, 100);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

TEST(CalendarRun, ADailyWindowAcrossTheRunAndItsRestart)
{
    Rig rig;
    CalendarEditor& cal = rig.session.calendar();
    cal.fields().dayStart[I(5)].set(QStringLiteral("12:01"));
    cal.setMinutes(5, 1);
    const Trace trace = runWithMovingClock(rig, QStringLiteral("input 75 out 2"), 4000);
    bool wasOn = false;
    for (auto [t, data] : trace.points) {
        const bool lit = data & 2;
        wasOn = wasOn || lit;
        if (t < ms(12, 1) || t > ms(12, 2) + 3000) {
            EXPECT_FALSE(lit) << t - ms(12, 0);
        }
    }
    EXPECT_TRUE(wasOn);
    EXPECT_FALSE(rig.controller.dailyFlag(5));

    // Started again after the window: off until the next day's start time.
    rig.clock.setNow(QDateTime(QDate(2026, 6, 2), QTime(12, 0, 30)));
    // 40 yields cover 10 s: this run ends near 12:00:40, before the start time, and the next one
    // near 12:01:40, inside the one-minute window.
    const Trace again = runWithMovingClock(rig, QStringLiteral("input 75 out 2"), 40);
    for (auto [t, data] : again.points)
        EXPECT_FALSE(data & 2);
    rig.clock.setNow(QDateTime(QDate(2026, 6, 2), QTime(12, 1, 30)));
    const Trace inside = runWithMovingClock(rig, QStringLiteral("input 75 out 2"), 40);
    EXPECT_TRUE(inside.points.back().second & 2);
}

TEST(CalendarRun, ALatchedEventIsOnAgainAtTheFirstStepOfARestartedRun)
{
    Rig rig;
    CalendarEditor& cal = rig.session.calendar();
    cal.fields().latch[I(8)].set(true);
    rig.clock.advance(60'000);
    rig.run(QStringLiteral("input 68 out 3"), 30);
    EXPECT_TRUE(rig.data() & 4);
    rig.controller.showAndCommitOutputs(0);
    ASSERT_TRUE(rig.controller.dateFlag(8));
    // A run whose first rule reads the flag before any other step.
    int firstStepValue = -1;
    const std::uint64_t stepsBefore = rig.controller.evaluationSteps();
    rig.onYield = [&](long) {
        // Samples once, at the first yield that finds the step count above its old value. If that
        // never happens, -1 stays and fails the check below.
        if (firstStepValue < 0 && rig.controller.evaluationSteps() > stepsBefore)
            firstStepValue = rig.controller.dateFlag(8);
    };
    rig.run(QStringLiteral("input 68 out 3"), 30);
    EXPECT_EQ(firstStepValue, 1);
    EXPECT_TRUE(rig.data() & 4);
}

} // namespace
} // namespace zendrell::test
