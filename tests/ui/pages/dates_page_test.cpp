/*
 * Checks ui::DatesPage against the CalendarEditor it edits, and then the help text and the box
 * that shows it. A click chooses one of sixteen fields, which the editor numbers 1 to 8 for On and
 * 11 to 18 for Off; a pick in the date or time picker is then written to that field, or nowhere
 * while the selection is 0. ManualClock supplies the current minute that replaces unreadable or
 * past moments. The last test puts the page in an active window with a second control, because
 * leaving the page depends on the real focus.
 */
#include "support/manual_clock.h"
#include "calendar/calendar_editor.h"
#include "calendar/time_help.h"
#include "support/fake_dialogs.h"
#include "ui/widgets/calendar_colours.h"
#include "ui/pages/dates_page.h"
#include "ui/dialogs/time_help_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// The text form has its bytes in the order blue, green, red, so FD F9 C6 there is red C6, green F9
// and blue FD here.
const QColor Selection(0xC6, 0xF9, 0xFD); // "$00FDF9C6"

QColor base(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base); }

// The page is given both cal and help, so both are declared before it and outlive it.
class DatesPageTest : public ::testing::Test {
protected:
    DatesPageTest()
    {
        page.resize(700, 320);
        page.show();
    }
    Field& on(int n) { return cal.fields().dateOn[static_cast<std::size_t>(n)]; }
    // On and Off share the index n here, but as a selection the Off field of n is n + 10.
    Field& off(int n) { return cal.fields().dateOff[static_cast<std::size_t>(n)]; }

    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    CalendarEditor cal{clock, state.calendar, dialogs, [&state = state] { state.programSaved = false; }};
    ui::TimeHelpBox help;
    ui::DatesPage page{cal, help};
};

TEST_F(DatesPageTest, ShowsTheControlsWithTheirCaptions)
{
    // Ties the colour constant of the tests to the editor's own, so that the highlight checks
    // cannot drift away from it.
    EXPECT_EQ(ui::colourFromText(QString::fromLatin1(CalendarEditor::SelectionColour)), Selection);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(page.onField(n)->text(), QStringLiteral("01/06/2026    12:00"));
        // The names run from onMoment61 to onMoment68.
        EXPECT_EQ(page.onField(n)->objectName(), QStringLiteral("onMoment%1").arg(60 + n));
        EXPECT_NE(base(page.onField(n)), Selection);
    }
    EXPECT_EQ(page.latchNotice()->text(), QStringLiteral("This Event will stay on indefinitely"));
    // isHidden() asks about the notice itself; isVisible() would also depend on whether its window
    // is shown.
    EXPECT_TRUE(page.latchNotice()->isHidden());
    EXPECT_EQ(page.timeNowButton()->text(), QStringLiteral("Time Now"));
    EXPECT_EQ(page.helpButton()->text(), QStringLiteral("Help"));
    EXPECT_EQ(page.timePicker()->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(base(page.datePicker()), Selection);
    EXPECT_EQ(base(page.timePicker()), Selection);
}

TEST_F(DatesPageTest, AClickSelectsAndHighlightsTheField)
{
    QTest::mouseClick(page.onField(3), Qt::LeftButton);
    EXPECT_EQ(cal.dateSelection(), 3);
    // Goes through all sixteen fields, so a second highlight on either side would fail the test.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(base(page.onField(n)) == Selection, n == 3) << n;
        EXPECT_NE(base(page.offField(n)), Selection) << n;
    }
    QTest::mouseClick(page.offField(6), Qt::LeftButton);
    // Off field 6 is selection 16, and choosing it takes the highlight from On field 3.
    EXPECT_EQ(cal.dateSelection(), 16);
    EXPECT_NE(base(page.onField(3)), Selection);
    EXPECT_EQ(base(page.offField(6)), Selection);
}

TEST_F(DatesPageTest, PickingATimeWritesTheHighlightedField)
{
    QTest::mouseClick(page.offField(2), Qt::LeftButton);
    page.timePicker()->setFocus();
    // Only the time changes; the date in the text comes from the date picker, still on 1 June.
    page.timePicker()->setTime(QTime(18, 30)); // as the user's arrows would
    EXPECT_EQ(off(2).text(), QStringLiteral("01/06/2026    18:30"));
    EXPECT_EQ(page.offField(2)->text(), QStringLiteral("01/06/2026    18:30"));
    // The reverse case: a new date keeps the 18:30 picked before. 3 June is later than the clock,
    // so the moment is accepted.
    page.datePicker()->setDate(QDate(2026, 6, 3));
    EXPECT_EQ(page.offField(2)->text(), QStringLiteral("03/06/2026    18:30"));
    // A pick in the past: the current minute, and the pickers jump to now.
    clock.advance(30'000);
    page.datePicker()->setDate(QDate(2026, 5, 31));
    EXPECT_EQ(page.offField(2)->text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(page.datePicker()->date(), QDate(2026, 6, 1));
    // The picker takes the clock's seconds as well, while the field's text stops at the minute.
    EXPECT_EQ(page.timePicker()->time(), QTime(12, 0, 30));
}

TEST_F(DatesPageTest, AfterShowingThePageAPickWritesNothing)
{
    // Gives the page a selection to lose; without it the last check would prove nothing.
    QTest::mouseClick(page.onField(1), Qt::LeftButton);
    clock.advance(3'600'000);
    // The editor is told of the entry first, then the page. Afterwards the selection is 0 and the
    // picker shows 13:00, an hour (3'600'000 ms) after the start.
    cal.datesPageEntered();
    page.pageShown();
    EXPECT_EQ(cal.dateSelection(), 0);
    EXPECT_EQ(page.timePicker()->time(), QTime(13, 0));
    page.timePicker()->setTime(QTime(20, 0));
    EXPECT_EQ(page.onField(1)->text(), QStringLiteral("01/06/2026    12:00"));
}

TEST_F(DatesPageTest, TypedCharactersAreDiscardedButDeletingIsChecked)
{
    on(4).set(QStringLiteral("02/06/2026    09:30"));
    QLineEdit* edit = page.onField(4);
    edit->setFocus();
    edit->end(false);
    // A digit, a letter and a slash: even characters that occur in a moment are dropped when
    // typed.
    QTest::keyClicks(edit, QStringLiteral("7x/"));
    EXPECT_EQ(on(4).text(), QStringLiteral("02/06/2026    09:30"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // "02/06/2026    09:3" does not read: the current minute.
    EXPECT_EQ(on(4).text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(edit->text(), QStringLiteral("01/06/2026    12:00"));
    const QTime before = page.timePicker()->time();
    page.timePicker()->setFocus();
    // Digit keys leave this picker as it is, even with the focus on it.
    QTest::keyClicks(page.timePicker(), QStringLiteral("0915"));
    EXPECT_EQ(page.timePicker()->time(), before);
}

TEST_F(DatesPageTest, LatchClicksShowTheNoticeAndDisableTheOffField)
{
    QTest::mouseClick(page.latchBox(5), Qt::LeftButton);
    EXPECT_TRUE(cal.fields().latch[5].checked());
    EXPECT_FALSE(page.latchNotice()->isHidden());
    EXPECT_FALSE(page.offField(5)->isEnabled());
    // Ticking the latch also selects the On field of the same event.
    EXPECT_EQ(base(page.onField(5)), Selection);
    QTest::mouseClick(page.latchBox(5), Qt::LeftButton);
    EXPECT_TRUE(page.latchNotice()->isHidden());
    EXPECT_TRUE(page.offField(5)->isEnabled());
    // A load's tick shows in the box.
    cal.fields().latch[7].set(true);
    // The tick was set in the editor, not by a click, so this checks the way from field to box.
    EXPECT_TRUE(page.latchBox(7)->isChecked());
}

TEST_F(DatesPageTest, AGreyedOffFieldTakesNoClickAndNoPick)
{
    QTest::mouseClick(page.latchBox(5), Qt::LeftButton);
    ASSERT_FALSE(page.offField(5)->isEnabled());
    const QString offBefore = page.offField(5)->text();
    QTest::mouseClick(page.offField(5), Qt::LeftButton);
    // A disabled widget takes no mouse press, so the selection stays on On field 5, where the
    // latch click put it.
    EXPECT_EQ(cal.dateSelection(), 5);
    EXPECT_EQ(base(page.onField(5)), Selection);
    page.timePicker()->setFocus();
    // Up steps the time by one unit of the current section, so the test below asks only that the
    // On text changed.
    QTest::keyClick(page.timePicker(), Qt::Key_Up);
    EXPECT_EQ(page.offField(5)->text(), offBefore);
    EXPECT_NE(page.onField(5)->text(), QStringLiteral("01/06/2026    12:00")); // the pick went to On 65
}

TEST_F(DatesPageTest, TheLatchNoticeMovesNothingWhenItComesAndGoes)
{
    const auto places = [&] {
        // Layout changes are carried out through posted events; without this call the rectangles
        // could still be the old ones.
        QCoreApplication::processEvents();
        return std::vector<QRect>{page.timeNowButton()->geometry(), page.helpButton()->geometry(),
                                  page.datePicker()->geometry(), page.timePicker()->geometry()};
    };
    const std::vector<QRect> before = places();
    QTest::mouseClick(page.latchBox(5), Qt::LeftButton);
    ASSERT_FALSE(page.latchNotice()->isHidden());
    // The notice is now showing, so equal rectangles mean that none of the four controls made way
    // for it.
    EXPECT_EQ(places(), before);
    // The notice has its room: the whole text shows.
    EXPECT_GE(page.latchNotice()->width(), page.latchNotice()->fontMetrics().horizontalAdvance(page.latchNotice()->text()));
    EXPECT_GE(page.latchNotice()->height(), page.latchNotice()->fontMetrics().height());
    QTest::mouseClick(page.latchBox(5), Qt::LeftButton);
    ASSERT_TRUE(page.latchNotice()->isHidden());
    EXPECT_EQ(places(), before);
}

TEST_F(DatesPageTest, HelpOpensTheTimeHelpBoxBesideTheWindow)
{
    // The page is a window of its own here, so the box takes its place from the page's frame.
    page.move(100, 80);
    QTest::mouseClick(page.helpButton(), Qt::LeftButton);
    ASSERT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help with Time..."));
    // The first paragraph is empty, which is why the text to the user begins at index 1 below.
    EXPECT_EQ(help.text()->toPlainText(), TimeHelp::paragraphs().join(QLatin1Char('\n')));
    EXPECT_EQ(help.text()->toPlainText().split(QLatin1Char('\n')).at(1),
              QStringLiteral("To set a Date and Time, click inside the 'Date & Time  Event' you want to change and "
                             "then use the 'Set Date'  and 'Set  Time' controls."));
    EXPECT_TRUE(help.text()->isReadOnly());
    EXPECT_TRUE(help.text()->font().bold());
    EXPECT_EQ(base(help.text()), QColor(0xFF, 0xFF, 0xBB));
    EXPECT_TRUE(help.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(help.isModal());
    // A window frame counts towards the 300 by 340, so the area inside is smaller wherever the
    // platform draws one.
    EXPECT_EQ(help.frameGeometry().size(), QSize(300, 340)); // frame included
    EXPECT_EQ(help.pos(), page.frameGeometry().topLeft() + QPoint(300, 50));
    QTest::mouseClick(help.okButton(), Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
}

TEST(TimeHelpBoxText, ReadsWithoutScrollingSideways)
{
    // The second round doubles the font size, and the box has to keep its size and still fit the
    // text.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ui::TimeHelpBox box;
        QFont font = box.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        box.setFont(font);
        // This window is never shown; it only serves as the place to open beside.
        QWidget mainWindow;
        box.showBeside(&mainWindow);
        QCoreApplication::processEvents();
        EXPECT_EQ(box.size(), QSize(300, 340));
        QScrollBar* sideways = box.text()->horizontalScrollBar();
        // A maximum of 0 means there is no hidden width to scroll to.
        EXPECT_EQ(sideways->maximum(), 0);
        EXPECT_FALSE(sideways->isVisible());
        EXPECT_EQ(box.text()->toPlainText(), TimeHelp::paragraphs().join(QLatin1Char('\n')));
    }
}

TEST(TimeHelpBoxText, ShowsTheWholeTextInFullLinesWithinItsSize)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ui::TimeHelpBox box;
        QFont font = box.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        box.setFont(font);
        QWidget mainWindow;
        box.showBeside(&mainWindow);
        QCoreApplication::processEvents();
        EXPECT_EQ(box.size(), QSize(300, 340));
        QPlainTextEdit* text = box.text();
        // Nothing to scroll down to: the last line shows whole.
        EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(text->verticalScrollBar()->isVisible());
        const QTextBlock last = text->document()->lastBlock();
        EXPECT_EQ(last.text(), QStringLiteral("If you want the Event to stay on indefinitely, check the Event's checkbox."));
        // The cursor at the end of the document gives the rectangle of the last line, whose bottom
        // edge must lie within the viewport.
        QTextCursor end(text->document());
        end.movePosition(QTextCursor::End);
        EXPECT_LE(text->cursorRect(end).bottom(), text->viewport()->height());
        // Every line but a sentence's last fills most of the width: no
        // ragged lines of a word or two.
        const qreal width = text->viewport()->width();
        int lines = 0;
        for (QTextBlock b = text->document()->firstBlock(); b.isValid(); b = b.next()) {
            // Stops one short of the last line, which may be short. An empty paragraph has a
            // single line and so adds nothing.
            for (int i = 0; i + 1 < b.layout()->lineCount(); ++i) {
                ++lines;
                EXPECT_GT(b.layout()->lineAt(i).naturalTextWidth(), width * 0.6) << b.text().toStdString();
            }
        }
        // Without this count the test would also pass if no paragraph wrapped and the width check
        // never ran.
        EXPECT_GT(lines, 3);
        // Readable: no smaller than 6 points, bold.
        EXPECT_GE(text->font().pointSizeF(), 6.0);
        EXPECT_TRUE(text->font().bold());
    }
}

TEST(TimeHelpText, ParagraphsJoinTheLinesOfEachSentence)
{
    const QStringList paragraphs = TimeHelp::paragraphs();
    // An assertion that ends the test, because the indexes below would be out of range in a
    // shorter list.
    ASSERT_EQ(paragraphs.size(), 8);
    EXPECT_TRUE(paragraphs[0].isEmpty());
    EXPECT_EQ(paragraphs[3], QStringLiteral("When the Controller is running, the Event input  (input 61  to input 68) "
                                            "will  turn on at its 'On' preset Date and Time."));
    EXPECT_EQ(paragraphs[5], QStringLiteral("The Event will turn off at its 'Off'  date and time."));
    EXPECT_TRUE(paragraphs[6].isEmpty());
}

TEST(TimeHelpText, LinesAndPlacement)
{
    const QStringList lines = TimeHelp::lines();
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[2], QStringLiteral(" 'Date & Time  Event' you want to change"));
    EXPECT_EQ(lines[7], QStringLiteral(" input  (input 61  to input 68) will  turn on at its"));
    EXPECT_EQ(lines[13], QStringLiteral(" check the Event's checkbox."));
    // The box is placed 300 to the right and 50 below the given corner: (10, 20) gives (310, 70).
    EXPECT_EQ(TimeHelp::geometry(QPoint(10, 20)), QRect(310, 70, 300, 340));
}

} // namespace
} // namespace zendrell::test

namespace zendrell::test {
namespace {

TEST(DatesPageFocus, LeavingThePageClearsTheHighlightAndTheSelection)
{
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    CalendarEditor cal{clock, state.calendar, dialogs, [&state = state] { state.programSaved = false; }};
    ui::TimeHelpBox help;
    // Declared after cal and help, so the page it owns is deleted before either of them.
    QWidget window;
    auto* outside = new QLineEdit(&window);
    auto* page = new ui::DatesPage(cal, help, &window);
    page->move(0, 40);
    window.resize(700, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(page->onField(2), Qt::LeftButton);
    ASSERT_TRUE(page->onField(2)->hasFocus());
    ASSERT_EQ(base(page->onField(2)), Selection);
    // The click may already have cleared the flag, so it is set again to see the report made by
    // leaving.
    state.programSaved = true;
    outside->setFocus(Qt::MouseFocusReason);
    EXPECT_NE(base(page->onField(2)), Selection);
    // Leaving this page selects nothing at all, so a later pick has no field to write to.
    EXPECT_EQ(cal.dateSelection(), 0);
    EXPECT_FALSE(state.programSaved);
}

} // namespace
} // namespace zendrell::test
