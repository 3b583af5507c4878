/*
 * Drives the schedule by hand: a test writes event fields, sets the manual clock, calls refresh()
 * and compares the flags it leaves. The schedule and the editor share one clock and one set of
 * fields, so what is written through the editor or straight into a field is what the next refresh
 * reads. Flags are carried from one refresh to the next, which makes the order of steps in a test
 * part of what it checks.
 */
#include "calendar_fixture.h"

namespace zendrell::test {
namespace {

class Refresh : public CalendarTest {
protected:
    // Sets the clock and runs one evaluation step's refresh.
    void step(int d, int h, int mi, int s = 0, int ms = 0)
    {
        at(d, h, mi, s, ms);
        schedule.refresh();
    }
};

TEST_F(Refresh, OnIsInclusiveAndOffIsExclusive)
{
    // The clock stands at 12:00, so both texts lie ahead; the field's change rule would replace a
    // past one by the current minute.
    on(1).set(QStringLiteral("01/06/2026    12:10"));
    off(1).set(QStringLiteral("01/06/2026    12:20"));
    // The off moment itself still counts as on: 12:20:00.000 gives true and 12:20:00.001 false.
    // The rows share one schedule without a reset, so the last one starts from that false.
    struct Case {
        int h, mi, s, ms;
        bool flag;
    } cases[] = {
        {12, 0, 0, 0, false},   {12, 9, 59, 999, false}, {12, 10, 0, 0, true},
        {12, 15, 0, 0, true},   {12, 20, 0, 0, true},    {12, 20, 0, 1, false},
        {12, 9, 0, 0, false}, // the clock set back: before on, after nothing: keeps false
    };
    for (const auto& c : cases) {
        step(1, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(date(1), c.flag) << c.h << ":" << c.mi << ":" << c.s << "." << c.ms;
    }
}

TEST_F(Refresh, BeforeTheOnMomentTheFlagKeepsItsValue)
{
    // On at 12:00, then the on moment moves to 13:00.
    on(2).set(QStringLiteral("01/06/2026    12:00"));
    off(2).set(QStringLiteral("01/06/2026    14:00"));
    step(1, 12, 0);
    ASSERT_TRUE(date(2));
    on(2).set(QStringLiteral("01/06/2026    13:00"));
    // 12:30 lies before the new on moment of 13:00 and before the off moment of 14:00, so the
    // refresh has no reason to set or clear the flag.
    step(1, 12, 30);
    EXPECT_TRUE(date(2));
}

TEST_F(Refresh, OffBeforeOnIsNeverTrueAndEqualMomentsOnlyAtThatMillisecond)
{
    on(3).set(QStringLiteral("01/06/2026    12:20"));
    off(3).set(QStringLiteral("01/06/2026    12:10"));
    on(4).set(QStringLiteral("01/06/2026    12:30"));
    off(4).set(QStringLiteral("01/06/2026    12:30"));
    // Each step is one millisecond into its minute. At 12:20:00.001 event 3 has reached its on
    // moment, but its off moment of 12:10 is already past; at 12:30:00.001 event 4 is one
    // millisecond beyond both of its moments.
    for (int m = 0; m < 60; ++m) {
        step(1, 12, m, 0, 1);
        EXPECT_FALSE(date(3)) << m;
        EXPECT_FALSE(date(4)) << m;
    }
    step(1, 12, 30, 0, 0);
    EXPECT_TRUE(date(4));
    step(1, 12, 30, 0, 1);
    EXPECT_FALSE(date(4));
}

TEST_F(Refresh, LatchedEventStaysOnAndClearingTheTickTurnsItOffAtTheNextStep)
{
    on(5).set(QStringLiteral("01/06/2026    12:01"));
    off(5).set(QStringLiteral("01/06/2026    12:02"));
    latch(5).set(true);
    step(1, 12, 1);
    EXPECT_TRUE(date(5));
    step(1, 18, 0);
    EXPECT_TRUE(date(5));
    step(9, 0, 0);
    EXPECT_TRUE(date(5));
    latch(5).set(false); // during the run, between two steps
    // The tick is read by refresh(), so clearing it leaves the flag alone until then.
    EXPECT_TRUE(date(5));
    step(9, 0, 0, 0, 1);
    EXPECT_FALSE(date(5));
    // Ticking it again turns it on at the next step, the on moment being past.
    latch(5).set(true);
    step(9, 0, 0, 0, 2);
    EXPECT_TRUE(date(5));
}

TEST_F(Refresh, ALatchedEventsOffTextIsNotRead)
{
    on(6).set(QStringLiteral("01/06/2026    12:00"));
    latch(6).set(true);
    // A plain set() would let the change rule put the current minute in place of this text, and
    // the refresh would never meet it.
    force(off(6), QStringLiteral("not a date"));
    EXPECT_NO_THROW(step(1, 12, 0, 1));
    EXPECT_TRUE(date(6));
}

TEST_F(Refresh, AnEditCountsFromTheNextStep)
{
    on(7).set(QStringLiteral("01/06/2026    12:05"));
    off(7).set(QStringLiteral("01/06/2026    13:00"));
    step(1, 12, 6);
    EXPECT_TRUE(date(7));
    // Moving the on moment later while on leaves the input on.
    on(7).set(QStringLiteral("01/06/2026    12:50"));
    step(1, 12, 7);
    EXPECT_TRUE(date(7));
    // Moving the off moment earlier than now: it becomes the current minute,
    // which is past from its first millisecond on.
    off(7).set(QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(off(7).text(), QStringLiteral("01/06/2026    12:07"));
    EXPECT_TRUE(date(7));
    step(1, 12, 7, 0, 1);
    EXPECT_FALSE(date(7));
}

TEST_F(Refresh, DailyWindowOfOneMinuteIsInclusiveAtBothEndsAndRepeatsDaily)
{
    start(1).set(QStringLiteral("10:00"));
    // The start goes in before the minutes, because the minutes are cut against the start that the
    // field holds at that time.
    cal.setMinutes(1, 1);
    // 10:00 plus 1 minute ends at 10:01:00.000, still true, and one millisecond later the flag
    // drops. The rows for day 3 need no new edit, as only the time of day counts.
    struct Case {
        int d, h, mi, s, ms;
        bool flag;
    } cases[] = {
        {2, 9, 59, 59, 999, false}, {2, 10, 0, 0, 0, true},   {2, 10, 0, 30, 0, true},
        {2, 10, 1, 0, 0, true},     {2, 10, 1, 0, 1, false},  {2, 23, 59, 59, 999, false},
        {3, 0, 0, 0, 0, false},     {3, 9, 59, 59, 999, false}, {3, 10, 0, 0, 0, true},
        {3, 10, 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        step(c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(daily(1), c.flag) << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "." << c.ms;
    }
}

// Start plus minutes is a sum that floating point rounds: whatever the window,
// its last millisecond is still in it and the next one is not.
TEST_F(Refresh, EveryWindowEndsExactlyAtItsLastMinute)
{
    int tried = 0;
    for (int startMinute = 0; startMinute < 1440; startMinute += 1) {
        for (int minutes : {1, 10, 17, 45, 54, 57, 68, 82, 333}) {
            const int end = startMinute + minutes;
            if (end >= 1440)
                continue;
            // Both parts are padded to two digits, so 605 becomes 10:05; a text shorter than five
            // characters would be replaced by the picker's time.
            start(4).set(QStringLiteral("%1:%2").arg(startMinute / 60, 2, 10, QLatin1Char('0')).arg(startMinute % 60, 2, 10, QLatin1Char('0')));
            cal.setMinutes(4, minutes);
            step(2, startMinute / 60, startMinute % 60);
            step(2, end / 60, end % 60);
            ASSERT_TRUE(daily(4)) << startMinute << " + " << minutes << " at its end";
            step(2, end / 60, end % 60, 0, 1);
            ASSERT_FALSE(daily(4)) << startMinute << " + " << minutes << " a millisecond later";
            ++tried;
        }
    }
    // Proves that the skip above did not empty the loop: of 1440 x 9 = 12960 pairs, 667 (the sum
    // of the nine lengths) reach 24:00 and are left out, so 12293 are tried.
    EXPECT_GT(tried, 10000);
}

TEST_F(Refresh, ZeroMinutesIsOnlyTheStartMillisecond)
{
    start(2).set(QStringLiteral("10:00"));
    cal.setMinutes(2, 0);
    step(2, 10, 0, 0, 0);
    EXPECT_TRUE(daily(2));
    step(2, 10, 0, 0, 1);
    EXPECT_FALSE(daily(2));
}

TEST_F(Refresh, AWindowEndingAt24StaysOnForTheRestOfTheRun)
{
    start(2).set(QStringLiteral("23:00"));
    cal.setMinutes(2, 61);
    ASSERT_EQ(cal.minutes(2), 60);
    step(2, 22, 59, 59, 999);
    EXPECT_FALSE(daily(2));
    step(2, 23, 0);
    EXPECT_TRUE(daily(2));
    step(2, 23, 59, 59, 999);
    EXPECT_TRUE(daily(2));
    // After midnight the time of day starts from zero and cannot get past an end of 24:00, so
    // nothing turns the flag off; lying before the 23:00 start does not clear it either.
    step(3, 0, 0);
    EXPECT_TRUE(daily(2));
    step(3, 12, 0);
    EXPECT_TRUE(daily(2));
}

TEST_F(Refresh, AWholeDayWindowIsOffOnlyInTheLastMinute)
{
    start(3).set(QStringLiteral("00:00"));
    // 1439 minutes from 00:00 end at 23:59:00.000, so the flag is false from 23:59:00.001 until
    // midnight reaches the start again.
    cal.setMinutes(3, 1439);
    step(2, 0, 0);
    EXPECT_TRUE(daily(3));
    step(2, 23, 59);
    EXPECT_TRUE(daily(3));
    step(2, 23, 59, 0, 1);
    EXPECT_FALSE(daily(3));
    step(2, 23, 59, 59, 999);
    EXPECT_FALSE(daily(3));
    step(3, 0, 0);
    EXPECT_TRUE(daily(3));
}

TEST_F(Refresh, AStartTimeChangedDuringTheRunCountsFromTheNextStep)
{
    start(4).set(QStringLiteral("15:00"));
    cal.setMinutes(4, 10);
    step(1, 14, 0);
    EXPECT_FALSE(daily(4));
    start(4).set(QStringLiteral("13:55"));
    // The clock does not move here, so the edit alone has to make the refresh look again: 13:55
    // plus 10 minutes ends at 14:05 and takes in 14:00.
    step(1, 14, 0);
    EXPECT_TRUE(daily(4));
    cal.setMinutes(4, 2);
    step(1, 14, 0);
    EXPECT_FALSE(daily(4));
}

TEST_F(Refresh, AnUnreadableStartThrowsAtEveryStepAfterTheFlagsBeforeIt)
{
    on(1).set(QStringLiteral("01/06/2026    12:00"));
    off(1).set(QStringLiteral("01/06/2026    13:00"));
    start(1).set(QStringLiteral("11:00"));
    cal.setMinutes(1, 120);
    start(3).set(QStringLiteral("ab:cd"));
    for (int i = 0; i < 3; ++i) {
        at(1, 12, 0, i);
        // The error leaves refresh() half done without undoing the flags already set, so they can
        // be checked after the catch.
        try {
            schedule.refresh();
            FAIL() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.report(), QStringLiteral("'ab:cd' is not a valid time."));
        }
        EXPECT_TRUE(date(1));  // the date pass ran
        EXPECT_TRUE(daily(1)); // the starts before it were read ...
        EXPECT_TRUE(daily(2));  // (default "12:00")
        EXPECT_FALSE(daily(4)); // ... those after it were not
        schedule.clearFlags();
    }
    start(3).set(QStringLiteral("12:00"));
    EXPECT_NO_THROW(schedule.refresh());
}

TEST_F(Refresh, AnUnreadableOnOrOffTextThrowsTheDateMessageInOrder)
{
    on(1).set(QStringLiteral("01/06/2026    12:00"));
    // Event 2's on text fails before event 1's off text, because the on texts are read in a pass
    // of their own ahead of the off texts.
    force(on(2), QStringLiteral("31/02/2026    12:00"));
    force(off(1), QStringLiteral("bad off"));
    at(1, 12, 30);
    try {
        schedule.refresh();
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'31/02/2026    12:00' is not a valid date and time."));
    }
    EXPECT_TRUE(date(1));
    // A readable on moment in the future lets the on pass finish, so the bad off text is reached.
    on(2).set(QStringLiteral("01/07/2026    12:00"));
    try {
        schedule.refresh();
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'bad off' is not a valid date and time."));
    }
    EXPECT_TRUE(date(1)); // the off pass stopped at event 1 before changing it
    EXPECT_FALSE(daily(1));
}

// A refresh between two moments at which a flag can change does no work; the
// steps below jump from one such moment to the next, back in time and over
// midnight, and each flag must still turn at its very millisecond.
TEST_F(Refresh, FlagsTurnAtTheirMillisecondAfterQuietStretches)
{
    on(1).set(QStringLiteral("01/06/2026    13:00"));
    off(1).set(QStringLiteral("01/06/2026    13:30"));
    start(3).set(QStringLiteral("12:30"));
    cal.setMinutes(3, 5);
    start(4).set(QStringLiteral("00:00"));
    cal.setMinutes(4, 1);
    struct Case {
        int d, h, mi, s, ms;
        bool date1, daily3, daily4;
    } cases[] = {
        {1, 12, 0, 0, 0, false, false, false},    {1, 12, 29, 59, 999, false, false, false},
        {1, 12, 30, 0, 0, false, true, false},    {1, 12, 35, 0, 0, false, true, false},
        {1, 12, 35, 0, 1, false, false, false},   {1, 12, 59, 59, 999, false, false, false},
        {1, 13, 0, 0, 0, true, false, false},     {1, 13, 30, 0, 0, true, false, false},
        {1, 13, 30, 0, 1, false, false, false},
        {1, 12, 31, 0, 0, false, true, false}, // the clock set back into the daily window
        {1, 13, 10, 0, 0, true, false, false},    {1, 23, 59, 59, 999, false, false, false},
        {2, 0, 0, 0, 0, false, false, true}, // midnight: the date event's off moment is long past
        {2, 0, 1, 0, 0, false, false, true},      {2, 0, 1, 0, 1, false, false, false},
        {2, 12, 32, 0, 0, false, true, false},    {2, 12, 35, 0, 1, false, false, false},
        {3, 12, 29, 59, 999, false, false, false}, {3, 12, 30, 0, 0, false, true, false},
    };
    for (const auto& c : cases) {
        // Flags are not cleared between rows. Going back to 12:31, event 3 is inside its window
        // again, while event 1, now before its on moment, keeps the false it got at 13:30:00.001.
        step(c.d, c.h, c.mi, c.s, c.ms);
        const auto when = QStringLiteral("%1 %2:%3:%4.%5").arg(c.d).arg(c.h).arg(c.mi).arg(c.s).arg(c.ms);
        EXPECT_EQ(date(1), c.date1) << qPrintable(when);
        EXPECT_EQ(daily(3), c.daily3) << qPrintable(when);
        EXPECT_EQ(daily(4), c.daily4) << qPrintable(when);
    }
}

TEST_F(Refresh, ClearedFlagsAreRefreshedAtTheSameMoment)
{
    on(1).set(QStringLiteral("01/06/2026    12:00"));
    off(1).set(QStringLiteral("01/06/2026    13:00"));
    step(1, 12, 10);
    ASSERT_TRUE(date(1));
    schedule.clearFlags();
    EXPECT_FALSE(date(1));
    // The clock has not moved since the last refresh, so clearing must also make the next refresh
    // do its work again; otherwise event 1 would stay false.
    step(1, 12, 10);
    EXPECT_TRUE(date(1));
}

TEST_F(Refresh, TheSwitchTurnsTheRefreshOff)
{
    on(1).set(QStringLiteral("01/06/2026    12:00"));
    off(1).set(QStringLiteral("01/06/2026    13:00"));
    schedule.setRefreshEnabled(false);
    step(1, 12, 30);
    EXPECT_FALSE(date(1));
    schedule.setRefreshEnabled(true);
    // Repeats the same moment: the refresh skipped by the switch must not count as done.
    step(1, 12, 30);
    EXPECT_TRUE(date(1));
}

} // namespace
} // namespace zendrell::test
