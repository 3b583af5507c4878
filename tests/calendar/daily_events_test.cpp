/*
 * Checks how the editor keeps the start text and the minutes of the eight daily events consistent.
 * Writing a start or a minutes value runs its rule at once, which holds the window's end to 24:00
 * by lowering the minutes. Clicks and page changes set the selected event, and a time pick writes
 * the start of that event. No schedule refresh takes part, so flags are not looked at here.
 */
#include "calendar_fixture.h"

namespace zendrell::test {
namespace {

using DailyControl = CalendarEditor::DailyControl;

class DailyEvents : public CalendarTest {};

TEST_F(DailyEvents, DefaultsAreNowAndOneMinute)
{
    // The 59 seconds are dropped, not rounded up to 06:08.
    at(1, 6, 7, 59);
    cal.setDefaults();
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(start(n).text(), QStringLiteral("06:07"));
        EXPECT_EQ(cal.minutes(n), 1);
        // All values are 1, yet the steps differ: event 1 has the step that belongs to 1 minute,
        // the others still the 5 of an untouched box.
        EXPECT_EQ(cal.minutesStep(n), n == 1 ? 1 : 5);
    }
}

TEST_F(DailyEvents, StepFollowsTheValueOnceTheBoxHasChanged)
{
    const std::pair<int, int> cases[] = {{0, 1}, {59, 1}, {60, 10}, {599, 10}, {600, 60}, {1439, 60}, {2, 1}};
    // From 00:00 even 1439 minutes end before midnight; a 12:00 start would cut the larger values
    // to 720 and spoil the table.
    start(3).set(QStringLiteral("00:00"));
    for (auto [value, step] : cases) {
        cal.setMinutes(3, value);
        EXPECT_EQ(cal.minutes(3), value);
        EXPECT_EQ(cal.minutesStep(3), step) << value;
    }
    EXPECT_EQ(cal.minutesStep(4), 5); // untouched
}

TEST_F(DailyEvents, MinutesAreHeldToTheBoxRangeAndNonNumbersReadAsZero)
{
    start(5).set(QStringLiteral("00:00"));
    cal.setMinutes(5, 5000);
    EXPECT_EQ(mins(5).text(), QStringLiteral("1439"));
    cal.setMinutes(5, -3);
    EXPECT_EQ(mins(5).text(), QStringLiteral("0"));
    mins(5).set(QString());
    EXPECT_EQ(cal.minutes(5), 0);
}

TEST_F(DailyEvents, TheMidnightLimitCutsBackOneMinuteAtATime)
{
    start(2).set(QStringLiteral("23:00"));
    QStringList seen;
    // Each cut is a write of its own, so the watcher sees 64 (an end at 24:04) come down in four
    // steps to 60.
    mins(2).watch([&] { seen << mins(2).text(); });
    cal.setMinutes(2, 64);
    EXPECT_EQ(cal.minutes(2), 60);
    EXPECT_EQ(seen, (QStringList{"64", "63", "62", "61", "60"}));
    EXPECT_EQ(cal.minutesStep(2), 10);
}

TEST_F(DailyEvents, BoundsOfEvent71AndTheOthers)
{
    // 72-78: an end at 24:00 stays, an end at 24:01 is cut back.
    for (int n : {2, 8}) {
        start(n).set(QStringLiteral("23:00"));
        cal.setMinutes(n, 61);
        EXPECT_EQ(cal.minutes(n), 60) << n;
        start(n).set(QStringLiteral("00:00"));
        cal.setMinutes(n, 1439);
        EXPECT_EQ(cal.minutes(n), 1439) << n;
    }
    // 71 must end by 1.0 day: 24:01 is always cut; 24:00 survives the
    // floating-point sum for starts on whole hours.
    start(1).set(QStringLiteral("23:00"));
    cal.setMinutes(1, 61);
    EXPECT_EQ(cal.minutes(1), 60);
    start(1).set(QStringLiteral("22:30"));
    // 22:30 plus 100 minutes would end at 24:10; ten cuts leave 90 and an end at 24:00.
    cal.setMinutes(1, 100);
    EXPECT_EQ(cal.minutes(1), 90);
}

TEST_F(DailyEvents, ALaterStartCutsTheMinutesAndAnEarlierOneNeverRaisesThem)
{
    start(3).set(QStringLiteral("20:00"));
    cal.setMinutes(3, 200);
    EXPECT_EQ(cal.minutes(3), 200);
    start(3).set(QStringLiteral("23:30"));
    EXPECT_EQ(cal.minutes(3), 30);
    // There is room for 840 minutes again, but the earlier 200 is not remembered.
    start(3).set(QStringLiteral("10:00"));
    EXPECT_EQ(cal.minutes(3), 30);
}

TEST_F(DailyEvents, AShortStartTextBecomesThePickersTime)
{
    cal.dailyTimePicked(QTime(7, 30)); // DateSelection 0: nothing written
    EXPECT_EQ(start(2).text(), QStringLiteral("12:00"));
    programSaved = true;
    // Four characters are too short for a start, so the rule takes 07:30, which the picker kept
    // although the pick above wrote no field.
    start(2).set(QStringLiteral("12:0"));
    EXPECT_EQ(start(2).text(), QStringLiteral("07:30"));
    EXPECT_FALSE(programSaved);
    start(2).set(QString());
    EXPECT_EQ(start(2).text(), QStringLiteral("07:30"));
}

TEST_F(DailyEvents, AnUnreadableFiveCharacterStartStaysAndAppliesNoLimit)
{
    start(4).set(QStringLiteral("ab:cd"));
    EXPECT_EQ(start(4).text(), QStringLiteral("ab:cd"));
    // Without a readable start no end can be worked out, so the midnight limit is not applied.
    cal.setMinutes(4, 1439);
    EXPECT_EQ(cal.minutes(4), 1439);
    // No valid time of day, but the field goes by length; the text would only be reported when a
    // refresh reads it.
    start(4).set(QStringLiteral("24:00"));
    EXPECT_EQ(start(4).text(), QStringLiteral("24:00"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DailyEvents, StartFieldLeavingAppliesTheLimit)
{
    start(6).set(QStringLiteral("23:50"));
    // A box value typed beyond the limit while the start was unreadable.
    force(start(6), QStringLiteral("xx:xx"));
    cal.setMinutes(6, 100);
    // Forcing the text skips the rule that would cut the minutes, so 100 stands until
    // completeStartTime() applies the limit: 23:50 leaves 10.
    force(start(6), QStringLiteral("23:50"));
    EXPECT_EQ(cal.minutes(6), 100);
    cal.completeStartTime(6);
    EXPECT_EQ(cal.minutes(6), 10);
}

TEST_F(DailyEvents, ShowingThePageSelectsEvent71AndAPickWritesIt)
{
    at(1, 14, 22, 9);
    programSaved = true;
    cal.dailyPageEntered();
    EXPECT_EQ(cal.dateSelection(), 1);
    EXPECT_FALSE(programSaved);
    EXPECT_EQ(cal.dailyTimePicker(), QTime(14, 22, 9));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(cal.startFieldHighlighted(n), n == 1);
    cal.dailyTimePicked(QTime(8, 15, 40));
    EXPECT_EQ(start(1).text(), QStringLiteral("08:15"));
}

TEST_F(DailyEvents, ClicksMoveTheSelectionAndSetTimeKeepsTheHighlight)
{
    cal.selectDailyEvent(DailyControl::MinutesBox, 4);
    EXPECT_EQ(cal.dateSelection(), 4);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(cal.startFieldHighlighted(n), n == 4);
    cal.selectDailyEvent(DailyControl::StartField, 6);
    EXPECT_EQ(cal.dateSelection(), 6);
    at(1, 5, 0);
    // Selection and highlight are separate states: this moves the selection and the picker to
    // event 71 and leaves the highlight on event 6.
    cal.dailyPageFocused();
    EXPECT_EQ(cal.dateSelection(), 1);
    EXPECT_EQ(cal.dailyTimePicker(), QTime(5, 0));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(cal.startFieldHighlighted(n), n == 6);
    // Any pick now goes to event 71, past times included.
    cal.dailyTimePicked(QTime(1, 2));
    EXPECT_EQ(start(1).text(), QStringLiteral("01:02"));
    cal.selectDailyEvent(DailyControl::Other);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(cal.startFieldHighlighted(n), n == 1);
}

TEST_F(DailyEvents, ArrowChangesAfterASaveDoNotMarkTheProgramChanged)
{
    start(7).set(QStringLiteral("10:00"));
    programSaved = true;
    // Unlike a write to a start field, a minutes change does not reach the callback that clears
    // programSaved.
    cal.setMinutes(7, 6);
    EXPECT_TRUE(programSaved);
}

} // namespace
} // namespace zendrell::test
