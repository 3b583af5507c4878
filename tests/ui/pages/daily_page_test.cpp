/*
 * Drives ui::DailyPage with simulated clicks, keys and focus changes, and checks the outcome both
 * in the widgets and in the CalendarEditor behind them. Edits in a widget reach the editor's
 * fields, and fields set in the editor show in the widgets, so tests start from either side. A
 * ManualClock decides the time the picker jumps to, and state.programSaved turns false when the
 * editor reports a change. The first group shows the page by itself; the later tests place it in a
 * window beside another control, so that the focus can really leave it.
 */
#include "support/manual_clock.h"
#include "calendar/calendar_editor.h"
#include "support/fake_dialogs.h"
#include "ui/pages/daily_page.h"
#include "ui/widgets/minutes_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// The tests recognise a highlighted start field by this Base colour. The time picker has it too.
const QColor Selection(0xC6, 0xF9, 0xFD);

// Fields are indexed by n from 1 to 8 without a shift, so n = 1 is event 71.
QString minutesText(const CalendarEditor& cal, int n) { return cal.fields().dayMinutes[static_cast<std::size_t>(n)].text(); }

// The Active colour group is named, so the answer does not change when the window loses
// activation.
QColor base(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base); }

// The order of the members matters: cal is built from clock, state and dialogs, and page from cal.
// They are destroyed in reverse, so the page goes before the editor it works on.
class DailyPageTest : public ::testing::Test {
protected:
    DailyPageTest()
    {
        page.resize(600, 320);
        page.show();
    }
    Field& start(int n) { return cal.fields().dayStart[static_cast<std::size_t>(n)]; }

    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    // The callback only ever clears programSaved. A test that wants to see a report has to set the
    // flag to true first.
    CalendarEditor cal{clock, state.calendar, dialogs, [&state = state] { state.programSaved = false; }};
    ui::DailyPage page{cal};
};

TEST_F(DailyPageTest, ShowsTheControls)
{
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(page.startField(n)->text(), QStringLiteral("12:00"));
        EXPECT_EQ(page.minutesBox(n)->value(), 1);
        EXPECT_EQ(page.minutesBox(n)->minimum(), 0);
        EXPECT_EQ(page.minutesBox(n)->maximum(), 1439);
        EXPECT_TRUE(page.minutesBox(n)->alignment() & Qt::AlignRight);
        // All boxes hold 1 here, yet the first steps by 1 and the others by 5.
        EXPECT_EQ(page.minutesBox(n)->singleStep(), n == 1 ? 1 : 5);
    }
    EXPECT_EQ(page.dailyTime()->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(base(page.dailyTime()), Selection);
    EXPECT_EQ(page.timeNowButton()->text(), QStringLiteral("Time Now"));
}

TEST_F(DailyPageTest, ShowingThePageHighlightsEvent71AndAPickWritesIt)
{
    // 90 * 60'000 ms is 90 minutes, which takes the clock from 12:00 to 13:30, the time expected
    // in the picker below.
    clock.advance(90 * 60'000);
    state.programSaved = true;
    cal.dailyPageEntered();
    EXPECT_FALSE(state.programSaved);
    EXPECT_EQ(page.dailyTime()->time(), QTime(13, 30));
    // Comparing the two truth values checks both sides at once: field 1 has the highlight and the
    // other seven do not.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(base(page.startField(n)) == Selection, n == 1) << n;
    page.dailyTime()->setTime(QTime(6, 45));
    EXPECT_EQ(start(1).text(), QStringLiteral("06:45"));
    EXPECT_EQ(page.startField(1)->text(), QStringLiteral("06:45"));
}

TEST_F(DailyPageTest, AClickSelectsAndHighlightsAndAPickWritesTheHighlightedField)
{
    QTest::mouseClick(page.startField(4), Qt::LeftButton);
    EXPECT_EQ(cal.dateSelection(), 4);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(base(page.startField(n)) == Selection, n == 4) << n;
    page.dailyTime()->setTime(QTime(22, 10));
    EXPECT_EQ(page.startField(4)->text(), QStringLiteral("22:10"));
    // The click goes to the text part of the box; a click on the arrows would not select the
    // event.
    QTest::mouseClick(page.minutesBox(6)->textPart(), Qt::LeftButton);
    EXPECT_EQ(cal.dateSelection(), 6);
    EXPECT_EQ(base(page.startField(6)), Selection);
    EXPECT_NE(base(page.startField(4)), Selection);
}

TEST_F(DailyPageTest, TheMinutesBoxFollowsTheStepAndTheMidnightLimit)
{
    // 23:00 leaves 60 minutes of the day, so the 90 entered next is cut to 60.
    start(2).set(QStringLiteral("23:00"));
    page.minutesBox(2)->setValue(90);
    EXPECT_EQ(cal.minutes(2), 60);
    EXPECT_EQ(page.minutesBox(2)->value(), 60);
    // The step changes with the value: it is 10 at 60, so one step down gives 50, where it is 1.
    EXPECT_EQ(page.minutesBox(2)->singleStep(), 10);
    page.minutesBox(2)->stepDown();
    EXPECT_EQ(cal.minutes(2), 50);
    EXPECT_EQ(page.minutesBox(2)->singleStep(), 1);
    // A later start cuts the box back.
    page.minutesBox(3)->setValue(600);
    // 20:00 leaves 4 * 60 = 240 minutes, so the 600 is cut although only the start was changed.
    start(3).set(QStringLiteral("20:00"));
    EXPECT_EQ(page.minutesBox(3)->value(), 240);
}

TEST_F(DailyPageTest, TheArrowsStepTheValueWithoutSelectingTheEvent)
{
    state.programSaved = true;
    QSpinBox* box = page.minutesBox(5);
    // The place of the up arrow is asked from the style, so the click hits it whatever style is in
    // use.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp;
    const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, up.center());
    // The box started at 1 and steps by 5.
    EXPECT_EQ(cal.minutes(5), 6);
    EXPECT_TRUE(state.programSaved);
    EXPECT_EQ(cal.dateSelection(), 0);
}

TEST_F(DailyPageTest, TypedMinutesCountAsTheyStandAndAreBroughtIntoRangeOnLeaving)
{
    // With a start of 00:00 there are 1440 minutes to midnight, but 1439 is the most the box
    // accepts, and that is the value expected for "2000".
    start(4).set(QStringLiteral("00:00"));
    ui::MinutesBox* box = page.minutesBox(4);
    // The focus events are sent by hand, so the test does not need an active window. The Tab
    // reason matters, because a plain spin box selects its text when it is tabbed into.
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &tabbedIn);
    EXPECT_TRUE(box->textPart()->selectedText().isEmpty()); // the focus selects nothing
    box->textPart()->selectAll();
    QTest::keyClick(box->textPart(), Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(cal.minutes(4), 0); // an empty box reads as 0
    QTest::keyClicks(box->textPart(), QStringLiteral("2000"));
    EXPECT_EQ(cal.minutes(4), 1439); // over a day: cut back to the midnight bound
    EXPECT_EQ(box->text(), QStringLiteral("1439"));

    box->textPart()->selectAll();
    QTest::keyClick(box->textPart(), Qt::Key_Backspace);
    // The field already counted as 0 while the box was empty; only leaving the box puts the "0"
    // into its text.
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason); // leaving an empty box
    QCoreApplication::sendEvent(box, &away);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_EQ(minutesText(cal, 4), QStringLiteral("0"));
}

TEST_F(DailyPageTest, AShortStartTextBecomesThePickersTime)
{
    page.dailyTime()->setTime(QTime(7, 5)); // DateSelection 0: writes nothing
    QLineEdit* edit = page.startField(5);
    edit->setFocus();
    // The cursor goes to the end with nothing selected, so Backspace turns "12:00" into "12:0".
    // That text is too short for a time, and the picker's 07:05 replaces it.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(start(5).text(), QStringLiteral("07:05"));
    EXPECT_EQ(edit->text(), QStringLiteral("07:05"));
}

TEST_F(DailyPageTest, DigitsTypedAfterAClickInsideASectionSetThePicker)
{
    // The clicks below have to move the real focus, which takes an active window.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QTest::mouseClick(page.startField(3), Qt::LeftButton);
    QTimeEdit* picker = page.dailyTime();
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // A point between the two digits of a section ("12:00": 1 and 4).
    const auto between = [edit](int position) {
        // Scans the edit from the left at half height and takes the first x that maps to the
        // wanted cursor position. A null point means none was found, which the caller asserts
        // against.
        for (int x = 0; x < edit->width(); ++x) {
            const QPoint at(x, edit->height() / 2);
            if (edit->cursorPositionAt(at) == position)
                return at;
        }
        return QPoint();
    };
    struct Case {
        int position;
        const char* typed;
        QTime picked;
    };
    // The cases build on each other: "07" makes 12:00 into 07:00, and "45" then makes that 07:45.
    // Swapping them would change both results.
    for (const Case& k : {Case{1, "07", QTime(7, 0)}, Case{4, "45", QTime(7, 45)}}) {
        SCOPED_TRACE(k.typed);
        const QPoint at = between(k.position);
        ASSERT_FALSE(at.isNull());
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
        ASSERT_TRUE(picker->hasFocus());
        QTest::keyClicks(edit, QString::fromLatin1(k.typed));
        EXPECT_EQ(picker->time(), k.picked);
        // The click on field 3 selected it, so each pick is written there as well.
        EXPECT_EQ(start(3).text(), k.picked.toString(QStringLiteral("hh:mm")));
    }
}

TEST_F(DailyPageTest, EnteringAndLeavingThePage)
{
    // The click selects and highlights event 76. Entering then moves the selection to event 71 but
    // leaves the highlight behind, and the two agree again only after pageLeft().
    QTest::mouseClick(page.minutesBox(6)->textPart(), Qt::LeftButton);
    clock.advance(60'000);
    page.pageEntered();
    EXPECT_EQ(cal.dateSelection(), 1);
    EXPECT_EQ(page.dailyTime()->time(), QTime(12, 1));
    EXPECT_EQ(base(page.startField(6)), Selection); // the highlight stays
    // Set so that the report made by pageLeft() can be told from earlier ones.
    state.programSaved = true;
    page.pageLeft();
    EXPECT_FALSE(state.programSaved);
    EXPECT_EQ(base(page.startField(1)), Selection);
    EXPECT_NE(base(page.startField(6)), Selection);
}

} // namespace
} // namespace zendrell::test

namespace zendrell::test {
namespace {

// The page in a window with a control outside it, the window active.
struct DailyWindow {
    DailyWindow()
    {
        // Moves the page down so that it does not cover the line edit at the top of the window.
        page->move(0, 40);
        window.resize(700, 400);
        window.show();
        window.activateWindow();
    }
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    CalendarEditor cal{clock, state.calendar, dialogs, [&state = state] { state.programSaved = false; }};
    // Declared after cal on purpose: the window owns both children below and deletes them with
    // itself, so the page is gone before the editor is destroyed.
    QWidget window;
    QLineEdit* outside = new QLineEdit(&window);
    ui::DailyPage* page = new ui::DailyPage(cal, &window);
};

TEST(DailyPageMinutes, ATypedValueIsCutBackToEndByMidnightWhicheverWayItIsEntered)
{
    struct Case {
        const char* start;
        const char* entered;
        bool pasted;
        const char* whileTyping; // shown before leaving the box
        int inForce;
        int afterDown; // the arrow steps from the value in force
    };
    // The limit is 1440 minus the start in minutes: 23:00 is 1380 and leaves 60, 00:48 is 48 and
    // leaves 1392. The last column is one step lower, by 10 from 60 and by 60 from 1392 and 1439.
    const Case cases[] = {
        {"23:00", "61", false, "60", 60, 50},
        {"23:00", "61", true, "60", 60, 50},
        {"00:48", "1439", false, "1392", 1392, 1332},
        {"00:48", "1439", true, "1392", 1392, 1332},
        // No limit without a readable start; the range is applied on leaving.
        {"ab:cd", "14390", false, "14390", 1439, 1379},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.start) + " + " + k.entered + (k.pasted ? " pasted" : " typed"));
        DailyWindow w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        w.cal.fields().dayStart[2].set(QString::fromLatin1(k.start));
        ui::MinutesBox* box = w.page->minutesBox(2);
        QTest::mouseClick(box->textPart(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        box->textPart()->selectAll();
        // A paste arrives as one change, typing as one change per key. Typed "61" is a valid 6
        // first and is cut to 60 at the second digit.
        if (k.pasted) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(k.entered));
            QTest::keyClick(box->textPart(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box->textPart(), QString::fromLatin1(k.entered));
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(k.whileTyping));
        // The field follows the text at once, even for "14390", which is out of range until the
        // box is left.
        EXPECT_EQ(w.cal.fields().dayMinutes[2].text(), box->text());
        // Tab moves the focus away, and that is when 14390 becomes 1439.
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_EQ(w.cal.minutes(2), k.inForce);
        EXPECT_EQ(box->text(), QString::number(k.inForce));
        EXPECT_EQ(box->value(), k.inForce);
        // Shows that the box really continues from the value in force and not from the number that
        // was entered.
        box->stepDown();
        EXPECT_EQ(w.cal.minutes(2), k.afterDown);
        EXPECT_EQ(box->text(), QString::number(k.afterDown));
    }
}

TEST(DailyPageFocus, EnteringRunsSetTimeAndLeavingSelectsEvent71)
{
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    CalendarEditor cal{clock, state.calendar, dialogs, [&state = state] { state.programSaved = false; }};
    QWidget window;
    auto* outside = new QLineEdit(&window);
    auto* page = new ui::DailyPage(cal, &window);
    page->move(0, 40);
    window.resize(700, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus starts outside the page, so the click below counts as entering it.
    outside->setFocus(Qt::MouseFocusReason);

    clock.advance(5 * 60'000);
    QTest::mouseClick(page->startField(3), Qt::LeftButton);
    // The focus rule ran first (picker to now), then the click selected event
    // 73; the focus stays where the click put it.
    EXPECT_EQ(page->dailyTime()->time(), QTime(12, 5));
    EXPECT_TRUE(page->startField(3)->hasFocus());
    EXPECT_EQ(cal.dateSelection(), 3);
    EXPECT_EQ(base(page->startField(3)), Selection);

    // Moving to another control of the same window counts as leaving. The selection falls back to
    // event 71 and, unlike on entering, the highlight goes with it.
    outside->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(cal.dateSelection(), 1);
    EXPECT_EQ(base(page->startField(1)), Selection);
    EXPECT_NE(base(page->startField(3)), Selection);
}

} // namespace
} // namespace zendrell::test
