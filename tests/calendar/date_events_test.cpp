/*
 * Checks the editor's date side: the on and off texts, the latch boxes and the two pickers. A
 * write to a text field runs a rule that replaces a past or unreadable text by the current minute.
 * Clicks set one selection number, n for on field n, 10 + n for off field n and 0 for none, and a
 * pick writes the field it names. Changes reported by the editor clear programSaved, so tests set
 * it to true before the action they look at.
 */
#include "calendar_fixture.h"

#include <functional>

namespace zendrell::test {
namespace {

using DateControl = CalendarEditor::DateControl;

class DateEvents : public CalendarTest {};

TEST_F(DateEvents, FieldsHoldTheStartUpDefaults)
{
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(on(n).text(), QStringLiteral("01/06/2026    12:00"));
        EXPECT_EQ(off(n).text(), on(n).text());
        EXPECT_FALSE(latch(n).checked());
    }
    EXPECT_EQ(cal.dateSelection(), 0);
}

TEST_F(DateEvents, SetDefaultsWritesNowIntoEveryOnFieldAndCopiesItToTheOffField)
{
    at(3, 8, 15, 42);
    programSaved = true;
    cal.setDefaults();
    for (int n = 1; n <= 8; ++n) {
        // The text has no seconds, so 08:15 already lies 42 s before the clock; the rule would
        // replace it by the same minute, and it stands.
        EXPECT_EQ(on(n).text(), QStringLiteral("03/06/2026    08:15"));
        EXPECT_EQ(off(n).text(), QStringLiteral("03/06/2026    08:15"));
    }
    EXPECT_FALSE(programSaved); // the date rule ran on each change
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DateEvents, MinDateKeepsAFutureTextAndReplacesPastOrUnreadableTextsByTheCurrentMinute)
{
    at(1, 12, 0, 30);
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"02/06/2026    09:00", "02/06/2026    09:00"},
        {"01/06/2026    12:01", "01/06/2026    12:01"},
        {"01/06/2026    12:00", "01/06/2026    12:00"}, // now is 30 s past it: the current minute anyway
        {"01/06/2026    11:59", "01/06/2026    12:00"},
        {"01/01/2020    08:00", "01/06/2026    12:00"},
        {"01/06/2026    12:0", "01/06/2026    12:00"},
        {"garbage", "01/06/2026    12:00"},
        {"", "01/06/2026    12:00"},
    };
    for (const auto& c : cases) {
        // A future text is put in first so that every row starts alike. It clears programSaved
        // itself, which is why the flag is set only afterwards.
        on(4).set(QStringLiteral("05/06/2026    05:05"));
        programSaved = true;
        on(4).set(QString::fromLatin1(c.text));
        EXPECT_EQ(on(4).text(), QString::fromLatin1(c.result)) << c.text;
        EXPECT_FALSE(programSaved) << c.text;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DateEvents, AReplacedTextEndsTheChainAfterOneNestedWrite)
{
    at(1, 13, 0, 10);
    QStringList seen;
    off(2).watch([&] { seen << off(2).text(); });
    off(2).set(QStringLiteral("31/05/2026    13:00"));
    // The watcher sees the past text and then its replacement. 13:00 is itself 10 s past at
    // 13:00:10, but it is already the current minute, so no third write follows.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("31/05/2026    13:00"), QStringLiteral("01/06/2026    13:00")}));
}

TEST_F(DateEvents, LoadingPastDatesTurnsEachIntoTheCurrentMinute)
{
    at(10, 9, 41, 5);
    // A load sets every field as a user edit would, latch boxes included.
    for (int n = 1; n <= 8; ++n) {
        // The event number becomes the day, 01 to 08 January 2024, so eight different past dates
        // go in. The off texts of odd events lie in 2030 and must survive.
        on(n).set(QStringLiteral("0%1/01/2024    07:00").arg(n));
        off(n).set(n % 2 ? QStringLiteral("01/01/2030    00:00") : QStringLiteral("0%1/02/2024    07:00").arg(n));
    }
    latch(6).set(true);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(on(n).text(), QStringLiteral("10/06/2026    09:41")) << n;
        EXPECT_EQ(off(n).text(), n % 2 ? QStringLiteral("01/01/2030    00:00") : QStringLiteral("10/06/2026    09:41")) << n;
    }
    // The latch box acted as clicked.
    EXPECT_EQ(cal.dateSelection(), 6);
    EXPECT_TRUE(cal.latchNoticeVisible());
    EXPECT_FALSE(cal.offFieldEnabled(6));
}

TEST_F(DateEvents, SetDateSelectsAndHighlightsTheClickedField)
{
    programSaved = true;
    cal.selectDateField(DateControl::OnField, 3);
    EXPECT_EQ(cal.dateSelection(), 3);
    EXPECT_FALSE(programSaved);
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(cal.dateFieldHighlighted(s), s == 3) << s;

    cal.selectDateField(DateControl::OffField, 5);
    // Off field 5 is number 10 + 5 = 15, so the numbers 9 and 10 name no field.
    EXPECT_EQ(cal.dateSelection(), 15);
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(cal.dateFieldHighlighted(s), s == 15) << s;

    // Leaving the page: no highlight, and no field for the pickers either.
    programSaved = true;
    cal.selectDateField(DateControl::Page);
    EXPECT_EQ(cal.dateSelection(), 0);
    EXPECT_FALSE(programSaved);
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_FALSE(cal.dateFieldHighlighted(s)) << s;
}

TEST_F(DateEvents, TheHighlightedFieldIsTheOneThePickersWrite)
{
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"click on 3", [&] { cal.selectDateField(DateControl::OnField, 3); }},
        {"leave the page", [&] { cal.selectDateField(DateControl::Page); }},
        {"click off 5", [&] { cal.selectDateField(DateControl::OffField, 5); }},
        {"leave the page", [&] { cal.selectDateField(DateControl::Page); }},
        {"a load ticks latch 2", [&] { latch(2).set(true); }},
        {"show the page", [&] { cal.datesPageEntered(); }},
        {"click latch 6", [&] { latch(6).set(true); }},
        {"leave the page", [&] { cal.selectDateField(DateControl::Page); }},
        {"show the page", [&] { cal.datesPageEntered(); }},
    };
    // Gives every step its own picked text, 13:01, 13:02 and so on, so one written by an earlier
    // step cannot pass for this one.
    int minute = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        int highlighted = 0;
        for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}) {
            if (cal.dateFieldHighlighted(s)) {
                EXPECT_EQ(highlighted, 0) << "a second highlight: " << s;
                highlighted = s;
            }
        }
        EXPECT_EQ(cal.dateSelection(), highlighted);
        // A pick writes the highlighted field and no other.
        const QString picked = QStringLiteral("02/06/2026    13:%1").arg(++minute, 2, 10, QLatin1Char('0'));
        // Each picker writes the field with the other's current value, so the text equals the
        // expected one only after both picks. 2 June lies ahead of the clock, which keeps the
        // change rule from replacing it.
        cal.datePicked(QDate(2026, 6, 2));
        cal.timePicked(QTime(13, minute));
        for (int n = 1; n <= 8; ++n) {
            // With no highlight the number is 0, which matches no n and no 10 + n, so the pick
            // must not show up anywhere.
            EXPECT_EQ(on(n).text() == picked, highlighted == n) << n;
            EXPECT_EQ(off(n).text() == picked, highlighted == 10 + n) << 10 + n;
        }
    }
}

TEST_F(DateEvents, LatchClicksShowTheNoticeAndDisableTheOffField)
{
    EXPECT_FALSE(cal.latchNoticeVisible());
    latch(2).set(true);
    EXPECT_EQ(cal.dateSelection(), 2);
    EXPECT_TRUE(cal.dateFieldHighlighted(2));
    EXPECT_TRUE(cal.latchNoticeVisible());
    EXPECT_FALSE(cal.offFieldEnabled(2));

    // An off-field click leaves the notice as it was.
    cal.selectDateField(DateControl::OffField, 7);
    EXPECT_TRUE(cal.latchNoticeVisible());
    // A click on another on field shows that event's latch.
    cal.selectDateField(DateControl::OnField, 3);
    EXPECT_FALSE(cal.latchNoticeVisible());
    EXPECT_FALSE(cal.offFieldEnabled(2)); // only the clicked row's off field is touched

    // Unticking counts as a click on row 2 as well: it brings the selection back from 3 and gives
    // the off field back.
    latch(2).set(false);
    EXPECT_FALSE(cal.latchNoticeVisible());
    EXPECT_TRUE(cal.offFieldEnabled(2));
    EXPECT_EQ(cal.dateSelection(), 2);
}

TEST_F(DateEvents, AGreyedOffFieldCanBeNeitherSelectedNorWritten)
{
    // Latch 65 ticked: off field 5 is greyed. A click on it changes nothing,
    // and the next pick goes to on field 5, which stays selected.
    latch(5).set(true);
    ASSERT_FALSE(cal.offFieldEnabled(5));
    const QString offBefore = off(5).text();
    // Would turn false if the refused click were reported as a change.
    programSaved = true;
    cal.selectDateField(DateControl::OffField, 5);
    EXPECT_EQ(cal.dateSelection(), 5);
    EXPECT_TRUE(cal.dateFieldHighlighted(5));
    EXPECT_FALSE(cal.dateFieldHighlighted(15));
    EXPECT_TRUE(programSaved);
    cal.timePicked(QTime(18, 45, 0));
    EXPECT_EQ(off(5).text(), offBefore);
    EXPECT_EQ(on(5).text(), QStringLiteral("01/06/2026    18:45"));
}

TEST_F(DateEvents, AFuturePickWritesExactlyThatMinuteIntoTheSelectedField)
{
    cal.selectDateField(DateControl::OffField, 4);
    cal.timePicked(QTime(18, 45, 0));
    EXPECT_EQ(off(4).text(), QStringLiteral("01/06/2026    18:45"));
    // The date is joined with the 18:45 still in the time picker, just as the time pick above used
    // the picker's date of 1 June.
    cal.datePicked(QDate(2027, 2, 28));
    EXPECT_EQ(off(4).text(), QStringLiteral("28/02/2027    18:45"));
    EXPECT_EQ(cal.datePicker(), QDate(2027, 2, 28));
    EXPECT_EQ(on(4).text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DateEvents, APastPickWritesTheCurrentMinuteAndMovesBothPickersToNow)
{
    at(1, 12, 0, 30);
    cal.selectDateField(DateControl::OnField, 1);
    on(1).set(QStringLiteral("05/06/2026    10:00"));
    // Whatever the time picker holds, 20 May is past, so the change rule writes the current
    // minute. The pickers then follow the clock with its seconds, 12:00:30, while the field's text
    // stops at the minute.
    cal.datePicked(QDate(2026, 5, 20));
    EXPECT_EQ(on(1).text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(cal.datePicker(), QDate(2026, 6, 1));
    EXPECT_EQ(cal.timePicker(), QTime(12, 0, 30));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DateEvents, APickBeforeAnyFieldIsClickedWritesNothing)
{
    at(2, 9, 0);
    cal.selectDateField(DateControl::OnField, 1);
    // Entering the page drops the selection made by the click and moves both pickers to now.
    cal.datesPageEntered();
    EXPECT_EQ(cal.dateSelection(), 0);
    EXPECT_EQ(cal.datePicker(), QDate(2026, 6, 2));
    EXPECT_EQ(cal.timePicker(), QTime(9, 0));
    // Summing the revisions of all sixteen fields catches a write to any of them, not just to the
    // field clicked last.
    auto revisions = [&] {
        unsigned r = 0;
        for (int n = 1; n <= 8; ++n)
            r += on(n).revision() + off(n).revision();
        return r;
    };
    const unsigned before = revisions();
    cal.datePicked(QDate(2026, 12, 24));
    cal.timePicked(QTime(20, 0));
    EXPECT_EQ(revisions(), before);
    EXPECT_EQ(on(1).text(), QStringLiteral("01/06/2026    12:00"));
}

TEST_F(DateEvents, AnUnreadablePickerDateIsReportedAndWritesNothing)
{
    cal.selectDateField(DateControl::OnField, 1);
    cal.datePicked(QDate());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Zendrell"));
    // An invalid date formats as an empty text, so only the four separating spaces and the
    // picker's time are left in the message. The check comes before the write, and the field keeps
    // its old text.
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("'    12:00' is not a valid date and time."));
    EXPECT_EQ(on(1).text(), QStringLiteral("01/06/2026    12:00"));
}

TEST_F(DateEvents, TimeNowMovesThePickersAndWritesNoField)
{
    cal.selectDateField(DateControl::OnField, 1);
    // Moves the date picker to August first, so that the return to 3 June is a real change.
    cal.datePicked(QDate(2026, 8, 1));
    at(3, 7, 6, 5);
    unsigned revisions = 0;
    // Counted after the pick, which wrote on field 1. The start fields are included because the
    // daily picker moves too and must not write either.
    for (int n = 1; n <= 8; ++n)
        revisions += on(n).revision() + off(n).revision() + start(n).revision();
    int notified = 0;
    cal.watch([&] { ++notified; });
    cal.showTimeNow();
    EXPECT_EQ(cal.datePicker(), QDate(2026, 6, 3));
    EXPECT_EQ(cal.timePicker(), QTime(7, 6, 5));
    EXPECT_EQ(cal.dailyTimePicker(), QTime(7, 6, 5));
    // The number of notifications is left open; what matters is that watchers hear of the move at
    // least once.
    EXPECT_GE(notified, 1);
    unsigned after = 0;
    for (int n = 1; n <= 8; ++n)
        after += on(n).revision() + off(n).revision() + start(n).revision();
    EXPECT_EQ(after, revisions);
}

TEST(DateFieldKeyFilter, DiscardsEveryTypedCharacter)
{
    // A null QChar means that the key is dropped. Digits and separators that would fit a date are
    // refused like letters, and so is backspace, so no key can shorten a text either.
    for (QChar c : {QChar(u'1'), QChar(u'a'), QChar(u'/'), QChar(u' '), QChar(u'\b')})
        EXPECT_TRUE(dateFieldKeyFilter(c).isNull());
}

} // namespace
} // namespace zendrell::test
