/*
 * Drives the main window with synthetic clicks, key presses, focus events and font changes, then
 * checks what the widgets show against the setup, log and port state behind them. Each fixture
 * test gets a fresh WindowRig, while the date picker and log view tests near the end build one rig
 * per font scale. A run takes place inside the click on Run, so anything to be done or checked
 * during it goes into the rig's onYield hook, timed by counting back from stopAfter. Set the hook,
 * the inputs and the program before that click. Call flushView() before reading log lines or
 * displays that the controller has changed.
 */
#include "window_rig.h"

#include "ui/dialogs/about_box.h"
#include "ui/widgets/clip_widget.h"
#include "ui/pages/dates_page.h"
#include "ui/pages/controller_page.h"
#include "ui/widgets/event_log_view.h"
#include "ui/widgets/header_strip.h"
#include "ui/pages/labels_events_page.h"
#include "ui/widgets/lamp.h"
#include "ui/dialogs/quick_help.h"
#include "ui/pages/timers_counters_page.h"
#include "ui/widgets/ui_fonts.h"

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {


class MainWindowTest : public ::testing::Test {
protected:
    // Must stay the first member: the references below bind to parts of the rig, and members are
    // initialised in order of declaration.
    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    Controller& c = rig->controller;
    SetupModel& s = rig->setup;

    // Clicks Run; the pump stops the run after the given number of yields.
    void clickRun(long yields = 400)
    {
        // The limit is an absolute yield count, so it is based on the pump's present count. With
        // 400 yields already used, clickRun(200) stops at 600; a plain 200 would already lie in
        // the past. It has to be set before the click, since the run is over when the click
        // returns.
        rig->stopAfter = rig->pump.count + yields;
        QTest::mouseClick(w.runButton(), Qt::LeftButton);
        w.flushView();
    }
    // Types into the editor through key events, then goes back to the Controller page, the one
    // whose bottom row has Run, Stop and Clear Log together. Entering that page also switches the
    // outputs off, so drive them after this call and not before.
    void typeCode(const QString& code)
    {
        w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
        w.codeEditor()->setFocus();
        QTest::keyClicks(w.codeEditor(), code);
        w.tabs()->setCurrentIndex(static_cast<int>(Page::Controller));
    }
    // Packs the lamps into a byte laid out like the port data, with lamp n in bit n - 1, so both
    // can be compared directly. Inputs 1, 3 and 5 lit give 1 + 4 + 16 = 0x15. There are five input
    // lamps and eight output lamps, numbered from 1.
    std::uint8_t lamps(bool outputs) const
    {
        std::uint8_t bits = 0;
        for (int n = 1; n <= (outputs ? 8 : 5); ++n) {
            auto* lamp = outputs ? w.controllerPage()->outputLamp(n) : w.controllerPage()->inputLamp(n);
            if (lamp->isOn())
                bits |= static_cast<std::uint8_t>(1u << (n - 1));
        }
        return bits;
    }
};

TEST_F(MainWindowTest, StartsOnTheControllerPageWithTheDefaults)
{
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zendrell v3.0"));
    EXPECT_EQ(w.currentPage(), Page::Controller);
    // tabText() returns the raw caption, in which Qt writes a literal ampersand as "&&"; a single
    // one would mark a shortcut key.
    const QStringList captions{QStringLiteral(" Controller "),    QStringLiteral("Program Code"),
                               QStringLiteral("Labels && Events"), QStringLiteral("Timers && Counters"),
                               QStringLiteral("Daily Events"),     QStringLiteral(" Dates "),
                               QStringLiteral("I/O Tester"),       QStringLiteral("Quick Help")};
    // Asserted rather than expected, because the loop below indexes eight captions and eight tabs.
    ASSERT_EQ(w.tabs()->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w.tabs()->tabText(i), captions[i]);

    w.flushView();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(w.timersCountersPage()->timerPreset(k)->text(), QStringLiteral("1000"));
        EXPECT_EQ(w.timersCountersPage()->counterPreset(k)->text(), QStringLiteral("0"));
        EXPECT_EQ(w.controllerPage()->strip()->counterDisplay(k)->text(), QStringLiteral("0"));
        // isHidden() is used because the window has not been shown here: isVisible() would be
        // false for each child, whether or not it was hidden on purpose.
        EXPECT_TRUE(w.controllerPage()->strip()->timerClip(k)->isHidden());
    }
    EXPECT_EQ(w.timersCountersPage()->flash()->text(), QStringLiteral("1000"));
    EXPECT_EQ(c.state().portAddress, 632);
    EXPECT_TRUE(w.lpt2Action()->isChecked());
    EXPECT_FALSE(w.lpt1Action()->isChecked());
    EXPECT_TRUE(w.inputsActiveHighAction()->isChecked());
    EXPECT_FALSE(w.disableOutputsAction()->isChecked());
    EXPECT_TRUE(w.controllerPage()->outputsDisabledLabel()->isHidden());
    // An idle controller counts as stopped, so the flag is already set before any run.
    EXPECT_TRUE(c.state().stopRequested);
    // The port has been written with 0 once selected.
    EXPECT_GE(rig->port.writes, 1);
    EXPECT_EQ(rig->data(), 0);

    EXPECT_TRUE(w.runButton()->isEnabled());
    EXPECT_FALSE(w.stopButton()->isEnabled());
    EXPECT_TRUE(w.helpPanel()->isHidden());
    EXPECT_TRUE(w.fileLabel()->isHidden());
    EXPECT_EQ(w.controllerPage()->strip()->header()->text(),
              QStringLiteral("      21  22  23  24     31   32  33  34"));
}

TEST_F(MainWindowTest, ShowingTheWindowBlanksTheLog)
{
    // Written before the first showing, so this line has to be gone afterwards and the cursor back
    // at 0.
    c.writeStamped(QStringLiteral("before"), EventLog::DefaultLimit);
    w.show();
    w.flushView();
    EXPECT_EQ(c.log().cursor(), 0);
    EXPECT_TRUE(rig->logTexts().isEmpty());
    EXPECT_EQ(w.controllerPage()->logView()->shownLine(0), QString());
    w.hide();
    // Written while the window is hidden again; it must survive the second showing.
    c.writeStamped(QStringLiteral("after"), EventLog::DefaultLimit);
    w.show(); // only the first showing blanks it
    EXPECT_EQ(rig->logTexts(), QStringList{QStringLiteral("after")});
}

TEST_F(MainWindowTest, TypedRuleRunsLowerCasedAndStops)
{
    typeCode(QStringLiteral("Input 1 OUT 2"));
    // The setup keeps the capitals as typed. Lower-casing happens on Run, which is why the editor
    // is compared again after the run.
    EXPECT_EQ(s.code.text(), QStringLiteral("Input 1 OUT 2"));
    rig->setInputs({1});

    bool sawRunning = false;
    rig->onYield = [&](long n) {
        // clickRun() allows 400 yields, so this picks one moment 300 yields in, when the run is
        // well under way. The other yields return at once, so the checks and the click on Stop
        // happen just once.
        if (n != rig->stopAfter - 100)
            return;
        sawRunning = true;
        EXPECT_FALSE(w.runButton()->isEnabled());
        EXPECT_TRUE(w.stopButton()->isEnabled());
        EXPECT_TRUE(w.codeEditor()->isReadOnly());
        EXPECT_FALSE(w.fileMenu()->menuAction()->isEnabled());
        EXPECT_FALSE(w.portMenu()->menuAction()->isEnabled());
        EXPECT_FALSE(w.helpMenu()->menuAction()->isEnabled());
        EXPECT_TRUE(w.controllerPage()->strip()->runWheel()->isPlaying());
        // The user presses Stop.
        QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    };
    // The Stop click in the hook ends this run, so the pump's own limit is not reached. The
    // sawRunning check below guards against the hook never firing, which would skip its
    // expectations silently.
    clickRun();
    EXPECT_TRUE(sawRunning);

    EXPECT_EQ(w.codeEditor()->toPlainText(), QStringLiteral("input 1 out 2"));
    EXPECT_EQ(rig->logTexts(), (QStringList{QStringLiteral("Started"), QStringLiteral("Stopped")}));
    const QString shown = w.controllerPage()->logView()->shownLine(0);
    // The shown line has a stamp in front of the text, so only its end is compared. logTexts()
    // gives the texts without the stamp.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("  Started"))) << shown.toStdString();
    EXPECT_TRUE(w.controllerPage()->logView()->shownLine(1).endsWith(QStringLiteral("  Stopped")));
    // Outputs stay as last driven; the window is idle again.
    EXPECT_EQ(rig->data(), 2);
    EXPECT_EQ(lamps(false), 1);
    EXPECT_EQ(lamps(true), 2);
    EXPECT_TRUE(w.runButton()->isEnabled());
    EXPECT_FALSE(w.stopButton()->isEnabled());
    EXPECT_FALSE(w.codeEditor()->isReadOnly());
    EXPECT_TRUE(w.fileMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(w.controllerPage()->strip()->runWheel()->isPlaying());
}

TEST_F(MainWindowTest, LampsFollowThePort)
{
    // Inputs 1 to 5 each drive the output of the same number, and output 8 is the inverse of input
    // 1, so a rule with "not" is covered as well.
    s.code.set(QStringLiteral("input 1 out 1\ninput 2 out 2\ninput 3 out 3\ninput 4 out 4\ninput 5 out 5\n"
                                     "not input 1 out 8"));
    struct Case {
        std::initializer_list<int> on;
        std::uint8_t inputs;
    };
    // The four cases share one window, so each run also has to switch off what the one before left
    // on. Output 8 is on after the empty case and must be off again for inputs 1, 3 and 5.
    for (const Case& k : {Case{{}, 0x00}, Case{{1, 3, 5}, 0x15}, Case{{2, 4}, 0x0A}, Case{{1, 2, 3, 4, 5}, 0x1F}}) {
        rig->setInputs(k.on);
        clickRun(200);
        // Outputs 1 to 5 repeat the input bits, and bit 7 is added when input 1 is off. Inputs
        // 0x0A therefore give 0x8A, while 0x15 has bit 0 set and stays 0x15.
        const auto outputs = static_cast<std::uint8_t>(k.inputs | ((k.inputs & 1) ? 0 : 0x80));
        EXPECT_EQ(lamps(false), k.inputs);
        EXPECT_EQ(lamps(true), outputs);
        EXPECT_EQ(rig->data(), outputs);
    }
}

TEST_F(MainWindowTest, ClearLogBlanksTheLogDuringARun)
{
    typeCode(QStringLiteral("out 1"));
    // Clicks Clear Log halfway through the 100 yields, when "Started" is already in the log and
    // "Stopped" is still to come.
    rig->onYield = [&](long n) {
        if (n == rig->stopAfter - 50)
            QTest::mouseClick(w.clearLogButton(), Qt::LeftButton);
    };
    clickRun(100);
    // "Started" was blanked; the stop went to line 0.
    EXPECT_EQ(rig->logTexts(), QStringList{QStringLiteral("Stopped")});
    EXPECT_TRUE(w.controllerPage()->logView()->shownLine(0).endsWith(QStringLiteral("Stopped")));
    EXPECT_EQ(w.controllerPage()->logView()->shownLine(1), QString());
}

TEST_F(MainWindowTest, EditorAndCodeFieldFollowEachOther)
{
    s.code.set(QStringLiteral("out 3\nout 4"));
    EXPECT_EQ(w.codeEditor()->toPlainText(), QStringLiteral("out 3\nout 4"));
    // Set by hand so that the check at the end proves the typing cleared it.
    s.programSaved = true;
    w.codeEditor()->setFocus();
    // Ctrl+End puts the caret behind the last line, so the typed text is appended wherever the
    // caret stood after the program was replaced.
    QTest::keyClick(w.codeEditor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.codeEditor(), Qt::Key_Return);
    QTest::keyClicks(w.codeEditor(), QStringLiteral("out 5"));
    EXPECT_EQ(s.code.text(), QStringLiteral("out 3\nout 4\nout 5"));
    EXPECT_FALSE(s.programSaved);
}

TEST_F(MainWindowTest, TimerClipAndCounterDisplayFollowTheRun)
{
    // The preset of 5 lies above the single count expected below. "out 21" drives timer 1 and "out
    // 32" drives counter 2, matching the numbers in the strip's header.
    s.counterPresets[2].set(QStringLiteral("5"));
    s.code.set(QStringLiteral("out 21\nout 32"));
    ui::ClipWidget* clip = w.controllerPage()->strip()->timerClip(1);
    bool checked = false;
    rig->onYield = [&](long n) {
        if (n != rig->stopAfter - 10)
            return;
        checked = true;
        EXPECT_FALSE(clip->isHidden());
        EXPECT_TRUE(clip->isPlaying());
    };
    clickRun(2000);
    // The hook has to go before the next run: it would fire again ten yields before that run's end
    // and expect a visible clip, which "out 1" does not give.
    rig->onYield = nullptr;
    EXPECT_TRUE(checked);
    // Stopped: the clip stays visible, standing still.
    EXPECT_FALSE(clip->isHidden());
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_TRUE(w.controllerPage()->strip()->timerClip(2)->isHidden());
    // Output 32 is on throughout the run, yet the display reads 1: an output that stays on is
    // counted once, not once per scan.
    EXPECT_EQ(w.controllerPage()->strip()->counterDisplay(2)->text(), QStringLiteral("1"));
    EXPECT_EQ(w.controllerPage()->strip()->counterDisplay(1)->text(), QStringLiteral("0"));

    // The next run's Clear hides the clip again until the timer is driven.
    s.code.set(QStringLiteral("out 1"));
    clickRun(50);
    EXPECT_TRUE(clip->isHidden());
    EXPECT_EQ(w.controllerPage()->strip()->counterDisplay(2)->text(), QStringLiteral("0"));
}

TEST_F(MainWindowTest, PresetFieldsTakeOnlyDigits)
{
    w.show();
    for (QLineEdit* edit : {w.timersCountersPage()->timerPreset(1), w.timersCountersPage()->counterPreset(3),
                            w.timersCountersPage()->flash()}) {
        edit->clear();
        edit->setFocus();
        // Only digits get through, so the field goes from "123" to "12" with Backspace and to
        // "129" with the 9. Editing keys must keep working while other characters are refused.
        QTest::keyClicks(edit, QStringLiteral("1a2-3 x.+"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("$9"));
        // Pasting is refused even though the clipboard holds digits only; otherwise the field
        // would end as "12977".
        QGuiApplication::clipboard()->setText(QStringLiteral("77"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("129")) << edit->objectName().toStdString();
    }
    EXPECT_EQ(s.timerPresets[1].text(), QStringLiteral("129"));
    EXPECT_EQ(s.counterPresets[3].text(), QStringLiteral("129"));
    EXPECT_EQ(s.flash.text(), QStringLiteral("129"));
}

// The length limit applies to typing: five digits for a timer and three for a counter. Further
// digits are dropped at the end, so "1234567" stops at "12345".
TEST_F(MainWindowTest, PresetFieldsRefuseTextBeyondTheirLength)
{
    QLineEdit* timer = w.timersCountersPage()->timerPreset(2);
    QLineEdit* counter = w.timersCountersPage()->counterPreset(2);
    timer->clear();
    counter->clear();
    QTest::keyClicks(timer, QStringLiteral("1234567"));
    QTest::keyClicks(counter, QStringLiteral("98765"));
    EXPECT_EQ(timer->text(), QStringLiteral("12345"));
    EXPECT_EQ(counter->text(), QStringLiteral("987"));
    // A longer text set by the program is shown whole.
    s.timerPresets[2].set(QStringLiteral("1234567"));
    EXPECT_EQ(timer->text(), QStringLiteral("1234567"));
}

// On leaving, an empty field becomes "0" and a value above 65535 becomes 65535. The length limit
// alone cannot ensure this, since 70000 has five digits too. "007" stays as it is, so a value
// within range is not rewritten.
TEST_F(MainWindowTest, LeavingAPresetFieldAppliesTheLeaveRule)
{
    struct Case {
        QString typed;
        QString left;
    };
    for (const Case& k : {Case{QString(), QStringLiteral("0")}, Case{QStringLiteral("70000"), QStringLiteral("65535")},
                          Case{QStringLiteral("65535"), QStringLiteral("65535")}, Case{QStringLiteral("65536"), QStringLiteral("65535")},
                          Case{QStringLiteral("007"), QStringLiteral("007")}}) {
        QLineEdit* edit = w.timersCountersPage()->timerPreset(3);
        s.timerPresets[3].set(k.typed);
        // The event is sent straight to the field, so the test depends neither on the field
        // holding the focus nor on its page being open. The reason matters, as the last case below
        // shows.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), k.left) << k.typed.toStdString();
        EXPECT_EQ(s.timerPresets[3].text(), k.left);
    }
    // The window losing the focus (a box opening) is not leaving the field.
    s.flash.set(QString());
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(w.timersCountersPage()->flash(), &away);
    EXPECT_EQ(s.flash.text(), QString());
}

TEST_F(MainWindowTest, PastedLettersInAPresetGiveTheConversionBoxOnLeaving)
{
    // Set through the setup, which goes round the key filter and puts letters in the field that
    // typing could not.
    s.counterPresets[1].set(QStringLiteral("abc"));
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(w.timersCountersPage()->counterPreset(1), &out);
    // Lets the event loop run before the boxes are counted, so a box opened from a queued call is
    // seen as well.
    QCoreApplication::processEvents();
    ASSERT_EQ(rig->boxes.size(), 1u);
    EXPECT_EQ(rig->boxes[0].title, QStringLiteral("Zendrell"));
    EXPECT_EQ(rig->boxes[0].text, QStringLiteral("'abc' is not a valid integer value."));
    // Text that cannot be converted is left for the user to correct; neither "0" nor the upper
    // limit replaces it.
    EXPECT_EQ(s.counterPresets[1].text(), QStringLiteral("abc"));
}

TEST_F(MainWindowTest, ClickingAPresetFieldStops)
{
    w.show();
    QTest::mouseClick(w.timersCountersPage()->flash(), Qt::LeftButton);
    // A click on a preset field requests a stop even when nothing runs, and that stop is logged.
    EXPECT_EQ(rig->logTexts(), QStringList{QStringLiteral("Stopped")});

    // During a run the click ends it.
    s.code.set(QStringLiteral("out 1"));
    rig->onYield = [&](long n) {
        // Fires 900 yields into a run that may take 1000, leaving a clear gap between a stop by
        // the click and one by the pump's limit.
        if (n == rig->stopAfter - 100)
            QTest::mouseClick(w.timersCountersPage()->timerPreset(4), Qt::LeftButton);
    };
    clickRun(1000);
    // The first "Stopped" is still there, so starting a run adds to the log and does not blank it.
    EXPECT_EQ(rig->logTexts(),
              (QStringList{QStringLiteral("Stopped"), QStringLiteral("Started"), QStringLiteral("Stopped")}));
    // Shows that the click ended the run: had it been ignored, the count would have reached the
    // limit.
    EXPECT_LT(rig->pump.count, rig->stopAfter);
}

TEST_F(MainWindowTest, ProgramErrorBoxOpensBelowTheWindowCorner)
{
    w.show();
    w.move(120, 80);
    typeCode(QStringLiteral("input x out 2"));
    clickRun();
    ASSERT_EQ(rig->boxes.size(), 1u);
    EXPECT_EQ(rig->boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(rig->boxes[0].text, QStringLiteral("Error in Line 1\ninput x out 2"));
    EXPECT_EQ(rig->boxes[0].icon, QMessageBox::Critical);
    // The box is placed 30 to the right of the window's corner and 100 below it. Taking w.pos()
    // keeps the check valid if the window did not land exactly where it was moved.
    EXPECT_EQ(rig->boxes[0].pos, w.pos() + QPoint(30, 100));
    // The stop is logged before the error. The log names just the word that was not understood,
    // while the box quotes the whole line.
    EXPECT_EQ(rig->logTexts(),
              (QStringList{QStringLiteral("Started"), QStringLiteral("Stopped"), QStringLiteral("Error: x")}));
}

TEST_F(MainWindowTest, EmptyProgramGivesTheInformationBox)
{
    w.show();
    w.move(60, 40);
    clickRun();
    ASSERT_EQ(rig->boxes.size(), 1u);
    EXPECT_EQ(rig->boxes[0].title, QStringLiteral("Information"));
    EXPECT_EQ(rig->boxes[0].text, QStringLiteral("There is no Program to run."));
    EXPECT_EQ(rig->boxes[0].icon, QMessageBox::Information);
    // The window at (60, 40) plus the offset (30, 100) gives (90, 140).
    EXPECT_EQ(rig->boxes[0].pos, QPoint(90, 140));
    EXPECT_TRUE(w.runButton()->isEnabled());
}

TEST_F(MainWindowTest, AHugeLineIsShownCutInTheEditorTheBoxAndTheLog)
{
    // Ten million letters make a single unknown word, so each place that displays it has to
    // shorten it while the program text itself stays whole.
    const QString line = QStringLiteral("input ") + QString(10'000'000, QLatin1Char('q')) + QStringLiteral(" out 1");
    s.code.set(line);
    const QString shown = w.codeEditor()->toPlainText();
    EXPECT_LT(shown.size(), 20000);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("input qqq")));
    // U+2026 is the ellipsis, which marks the text as cut.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    clickRun();
    EXPECT_EQ(s.code.text(), line); // the run saw the whole line
    ASSERT_EQ(rig->boxes.size(), 1u);
    // The extra one leaves room for the ellipsis after the ShownLength characters.
    EXPECT_LE(rig->boxes[0].text.size(), ui::QtDialogs::ShownLength + 1);
    EXPECT_TRUE(rig->boxes[0].text.startsWith(QStringLiteral("Error in Line 1\ninput qqq")));
    EXPECT_LE(w.controllerPage()->logView()->shownLine(2).size(), ui::EventLogView::ShownLength + 1);
    EXPECT_TRUE(w.controllerPage()->logView()->shownLine(2).startsWith(QStringLiteral("Error: qqq")));
}

TEST_F(MainWindowTest, LogViewHolds204LinesReplacedInPlace)
{
    ui::EventLogView* view = w.controllerPage()->logView();
    // The document has one block per log line from the start, and the count is checked again after
    // writing: lines are replaced, not appended. That is why a block number can serve as a log
    // line index.
    EXPECT_EQ(view->document()->blockCount(), EventLog::LineCount);
    c.mutableLog().setCursor(203);
    c.mutableLog().put(QStringLiteral("last"));
    c.mutableLog().setCursor(5);
    c.mutableLog().put(QStringLiteral("five"));
    c.mutableLog().put(QStringLiteral("five again"));
    w.flushView();
    EXPECT_EQ(view->document()->blockCount(), EventLog::LineCount);
    EXPECT_EQ(view->shownLine(5), QStringLiteral("five again"));
    EXPECT_EQ(view->shownLine(203), QStringLiteral("last"));
    EXPECT_EQ(view->shownLine(4), QString());
    c.blankLog();
    w.flushView();
    EXPECT_EQ(view->shownLine(5), QString());
    EXPECT_EQ(view->shownLine(203), QStringLiteral("last")); // beyond the working area
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(MainWindowTest, PageChangesShowTheBottomRowOfEachPage)
{
    // One visit and the controls expected in the bottom row after it. The steps run in sequence on
    // one window, so a row's flags can depend on the pages visited before it; reordering the table
    // may change what is right.
    struct Step {
        Page page;
        bool run, stop, clearLog, help, fileLabel;
    };
    // Visits in an order that shows the pages which keep a control's state.
    const Step steps[] = {
        {Page::ProgramCode, false, true, false, false, true},
        {Page::QuickHelp, false, true, false, false, true},
        {Page::IoTester, false, false, false, true, false},
        {Page::Dates, false, false, false, false, false},
        {Page::LabelsEvents, false, false, false, false, true},
        {Page::DailyEvents, false, false, false, false, true},
        {Page::TimersCounters, false, false, false, false, true},
        {Page::Controller, true, true, true, false, false},
    };
    w.show();
    // Inside this loop, s is the step and hides the fixture's setup reference of the same name.
    for (const Step& s : steps) {
        w.tabs()->setCurrentIndex(static_cast<int>(s.page));
        SCOPED_TRACE(static_cast<int>(s.page));
        EXPECT_EQ(!w.runButton()->isHidden(), s.run);
        EXPECT_EQ(!w.stopButton()->isHidden(), s.stop);
        EXPECT_EQ(!w.clearLogButton()->isHidden(), s.clearLog);
        EXPECT_EQ(!w.helpPanel()->isHidden(), s.help);
        EXPECT_EQ(!w.fileLabel()->isHidden(), s.fileLabel);
    }
}

TEST_F(MainWindowTest, EnteringTheTesterPageStops)
{
    w.tabs()->setCurrentIndex(static_cast<int>(Page::IoTester));
    // Entering the page logs a stop although no run was under way.
    EXPECT_EQ(rig->logTexts(), QStringList{QStringLiteral("Stopped")});
    EXPECT_TRUE(c.state().stopRequested);
}

TEST_F(MainWindowTest, EnteringTheControllerPageSwitchesOutputsOffAndCopiesLabels)
{
    // The window starts on the Controller page, so another page has to be opened first. Selecting
    // the current tab again changes nothing and would not run the entry rules.
    w.tabs()->setCurrentIndex(static_cast<int>(Page::LabelsEvents));
    // The stored byte and the port are both set to 5, outputs 1 and 3, so the return to the page
    // can be seen to clear the two of them.
    s.outputByte = 5;
    c.showAndCommitOutputs(5);
    EXPECT_EQ(rig->data(), 5);
    QTest::keyClicks(w.labelsEventsPage()->inputLabel(2), QStringLiteral("Door open"));
    QTest::keyClicks(w.labelsEventsPage()->outputLabel(8), QStringLiteral("Siren"));
    // Typing a label does not reach the Controller page at once; the copy is made when that page
    // is entered.
    EXPECT_EQ(w.controllerPage()->inputLabel(2)->text(), QString());
    EXPECT_FALSE(s.programSaved);

    w.tabs()->setCurrentIndex(static_cast<int>(Page::Controller));
    EXPECT_EQ(rig->data(), 0);
    EXPECT_EQ(s.outputByte, 0);
    EXPECT_EQ(lamps(true), 0);
    EXPECT_EQ(w.controllerPage()->inputLabel(2)->text(), QStringLiteral("Door open"));
    EXPECT_EQ(w.controllerPage()->outputLabel(8)->text(), QStringLiteral("Siren"));
}

TEST_F(MainWindowTest, EnteringTheCalendarPagesRunsTheirEntryRules)
{
    w.show();
    s.programSaved = true;
    w.tabs()->setCurrentIndex(static_cast<int>(Page::DailyEvents));
    EXPECT_EQ(rig->session.calendar().dateSelection(), 1);
    EXPECT_TRUE(rig->session.calendar().startFieldHighlighted(1));
    EXPECT_FALSE(s.programSaved);
    w.tabs()->setCurrentIndex(static_cast<int>(Page::Dates));
    EXPECT_EQ(rig->session.calendar().dateSelection(), 0);
    // findChild() searches descendants only, so the dates page sits inside the tab's widget and is
    // not that widget itself.
    EXPECT_EQ(w.tabs()->currentWidget()->findChild<ui::DatesPage*>(), w.datesPage());
}

TEST_F(MainWindowTest, AboutBoxOpensBelowTheWindowCornerAndCloses)
{
    w.show();
    w.move(70, 50);
    QPoint at;
    QSize size;
    QString title;
    // trigger() returns only once the box is closed, so this callback is queued first and runs
    // while the box is open. It copies what is to be checked and clicks the button; without that
    // click the test would hang.
    QTimer::singleShot(0, [&] {
        ui::AboutBox* box = w.aboutBox();
        at = box->pos();
        size = box->frameGeometry().size();
        title = box->windowTitle();
        box->findChild<QPushButton*>()->click();
    });
    w.helpMenu()->actions().at(0)->trigger();
    EXPECT_EQ(title, QStringLiteral("About...."));
    // The window at (70, 50) plus (50, 100), a different offset from that of the message boxes.
    EXPECT_EQ(at, QPoint(120, 150));
    EXPECT_GE(size.width(), 330);
    EXPECT_GE(size.height(), 150);
    EXPECT_FALSE(w.aboutBox()->isVisible());
    // Opening the box neither stops nor logs anything, unlike a click on a preset field.
    EXPECT_TRUE(rig->logTexts().isEmpty());
}

TEST_F(MainWindowTest, LabelFieldsTakeThirtyCharacters)
{
    QLineEdit* label = w.labelsEventsPage()->outputLabel(1);
    QTest::keyClicks(label, QString(40, QLatin1Char('a')));
    EXPECT_EQ(label->text().size(), 30);
}

TEST_F(MainWindowTest, MessageFieldsAreBoundToTheMessageTexts)
{
    for (int k = 1; k <= 5; ++k) {
        QLineEdit* edit = w.labelsEventsPage()->message(k);
        // Fields 1 to 5 carry the output numbers 51 to 55 in their names, so "out 52" further down
        // logs the text of field 2.
        EXPECT_EQ(edit->objectName(), QStringLiteral("message%1").arg(50 + k));
        QTest::keyClicks(edit, QStringLiteral("Message %1 is longer than the field").arg(k));
        // The field takes 25 characters, and the cut falls right after "than ", so the trailing
        // space is part of the stored text.
        EXPECT_EQ(s.messages[static_cast<std::size_t>(k)].text(),
                  QStringLiteral("Message %1 is longer than ").arg(k));
        EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch());
    }
    // What the messages log is what the fields hold.
    s.code.set(QStringLiteral("out 52"));
    clickRun(50);
    EXPECT_EQ(rig->logTexts(), (QStringList{QStringLiteral("Started"), QStringLiteral("Message 2 is longer than "),
                                            QStringLiteral("Stopped")}));
}

TEST_F(MainWindowTest, SoundFileBrowseAndTestPlay)
{
    ui::LabelsEventsPage* page = w.labelsEventsPage();
    // One answer for each use of Browse, in order: the first picks a file and the empty one stands
    // for cancelling.
    rig->fileAnswers = {QStringLiteral("/tmp/bell.wav"), std::nullopt};
    s.programSaved = true;
    QTest::mouseClick(page->browseButton(), Qt::LeftButton);
    EXPECT_EQ(page->soundFile()->text(), QStringLiteral("/tmp/bell.wav"));
    EXPECT_EQ(s.soundPath, QStringLiteral("/tmp/bell.wav"));
    EXPECT_FALSE(s.programSaved);
    QTest::mouseClick(page->playButton(), Qt::LeftButton);
    EXPECT_EQ(rig->sound.played, QStringList{QStringLiteral("/tmp/bell.wav")});
    EXPECT_TRUE(rig->logTexts().isEmpty());

    // A typed path is used by neither output 91 nor the play button until
    // Browse is used again, even if it is then cancelled.
    page->soundFile()->selectAll();
    QTest::keyClicks(page->soundFile(), QStringLiteral("/tmp/horn.wav"));
    // The field's text and the path used for playing are separate values. This confirms that they
    // now differ, without which the checks below would prove nothing.
    ASSERT_EQ(s.soundFile.text(), QStringLiteral("/tmp/horn.wav"));
    EXPECT_EQ(s.soundPath, QStringLiteral("/tmp/bell.wav"));
    QTest::mouseClick(page->playButton(), Qt::LeftButton);
    EXPECT_EQ(rig->sound.played.last(), QStringLiteral("/tmp/bell.wav"));
    QTest::mouseClick(page->browseButton(), Qt::LeftButton); // cancelled
    EXPECT_EQ(s.soundPath, QStringLiteral("/tmp/horn.wav"));
    QTest::mouseClick(page->playButton(), Qt::LeftButton);
    EXPECT_EQ(rig->sound.played.last(), QStringLiteral("/tmp/horn.wav"));
}

TEST_F(MainWindowTest, PortMenuChoosesThePortAndItsSense)
{
    emit w.portMenu()->aboutToShow();
    EXPECT_FALSE(s.programSaved);
    w.lpt1Action()->trigger();
    // 888 is 0x378, the usual address of LPT1; LPT2 is at 632, or 0x278.
    EXPECT_EQ(c.state().portAddress, 888);
    EXPECT_EQ(s.portName, QStringLiteral("LPT1"));
    EXPECT_TRUE(w.lpt1Action()->isChecked());
    EXPECT_FALSE(w.lpt2Action()->isChecked());
    // Choosing the checked item again keeps it checked.
    w.lpt1Action()->trigger();
    EXPECT_TRUE(w.lpt1Action()->isChecked());
    EXPECT_EQ(c.state().portAddress, 888);
    w.lpt2Action()->trigger();
    EXPECT_EQ(c.state().portAddress, 632);
    EXPECT_TRUE(w.lpt2Action()->isChecked());
    EXPECT_FALSE(w.lpt1Action()->isChecked());

    w.inputsActiveHighAction()->trigger();
    EXPECT_FALSE(s.inputsActiveHigh);
    EXPECT_FALSE(w.inputsActiveHighAction()->isChecked());
    // Active low: input 1's pin low reads as on.
    rig->setInputs({2, 3, 4, 5});
    s.code.set(QStringLiteral("input 1 out 1"));
    clickRun(50);
    EXPECT_EQ(rig->data(), 1);
    w.inputsActiveHighAction()->trigger();
    EXPECT_TRUE(s.inputsActiveHigh);
}

TEST_F(MainWindowTest, DisabledOutputsLightLampsButLeaveThePort)
{
    w.show();
    w.disableOutputsAction()->trigger();
    EXPECT_TRUE(s.outputsDisabled);
    EXPECT_TRUE(w.disableOutputsAction()->isChecked());
    EXPECT_TRUE(w.controllerPage()->outputsDisabledLabel()->isVisible());
    EXPECT_EQ(w.controllerPage()->outputsDisabledLabel()->text(), QStringLiteral("  Outputs Disabled  "));
    // Taken after the outputs were disabled, so that any write caused by the switch itself is not
    // blamed on the run.
    const long writes = rig->port.writes;
    s.code.set(QStringLiteral("out 4"));
    clickRun(50);
    // Output 4 is bit 3, hence 8. The lamp shows what the program drives although the port still
    // holds 0.
    EXPECT_EQ(lamps(true), 8);
    EXPECT_EQ(rig->port.writes, writes);
    EXPECT_EQ(rig->data(), 0);
    w.disableOutputsAction()->trigger();
    EXPECT_FALSE(w.controllerPage()->outputsDisabledLabel()->isVisible());
}

TEST_F(MainWindowTest, PortStatusLineShowsWhatItIsGiven)
{
    PortStatus status;
    status.address = 632;
    status.backend = PortStatus::Backend::Simulated;
    status.device = QStringLiteral("/run/user/1000/zendrell/port-632");
    status.reason = QStringLiteral("no parallel port with this address");
    w.setPortStatus(status);
    // The label gives the address in decimal and hex (632 = 0x278) with the device; the reason for
    // falling back to a simulated port appears in the tool tip only.
    EXPECT_EQ(w.portStatusLabel()->text(), QStringLiteral("Port 632 (0x278): simulated port /run/user/1000/zendrell/port-632"));
    EXPECT_EQ(w.portStatusLabel()->toolTip(), QStringLiteral("Port 632 (0x278): simulated port /run/user/1000/zendrell/port-632 "
                                                             "(no parallel port with this address)"));
}

TEST_F(MainWindowTest, QuickHelpShowsItsLines)
{
    const QStringList lines = w.quickHelp()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines, ui::quickHelpLines());
    EXPECT_EQ(lines[1], QStringLiteral("out    1 to out    8     real outputs to the parallel port."));
    EXPECT_EQ(lines[20], QStringLiteral("\t\t    \t for any time (and length of time) from 00:00"));
    EXPECT_TRUE(w.quickHelp()->isReadOnly());
}

TEST_F(MainWindowTest, CloseDuringARunEndsTheScan)
{
    w.show();
    // The answers are queued before the run, since the window is closed from inside it and any
    // question has to be answered there.
    rig->answers = {QMessageBox::No, QMessageBox::No};
    s.code.set(QStringLiteral("out 1\nout 2\nout 3"));
    rig->onYield = [&](long n) {
        if (n == rig->stopAfter - 500)
            w.close();
    };
    clickRun(100000);
    // The close comes 500 yields before the limit and the bound lies at 400 before it, so the scan
    // has to end within 100 yields of the close.
    EXPECT_LT(rig->pump.count, rig->stopAfter - 400);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, NoTextIsClippedAtTwiceTheFontSize)
{
    QFont big = w.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    w.setFont(big);
    w.show();
    // The minimum size is the hardest case: if the texts fit here, a larger window gives them at
    // least as much room.
    w.resize(w.minimumSizeHint());
    QCoreApplication::processEvents();
    for (QPushButton* b : {w.runButton(), w.stopButton(), w.clearLogButton(), w.closeButton()}) {
        // The ampersand marks the shortcut key and is not drawn, so it must not count towards the
        // text's width.
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        EXPECT_GT(b->width(), b->fontMetrics().horizontalAdvance(shown)) << shown.toStdString();
    }
    ui::HeaderStrip* strip = w.controllerPage()->strip();
    EXPECT_GE(strip->width(), strip->sizeHint().width());
    // The counter displays sit side by side without overlapping.
    for (int k = 1; k < 4; ++k)
        EXPECT_LE(strip->counterDisplay(k)->geometry().right(), strip->counterDisplay(k + 1)->geometry().left());
    for (int k = 1; k < 4; ++k)
        EXPECT_LE(strip->timerClip(k)->geometry().right(), strip->timerClip(k + 1)->geometry().left());
}

TEST(MainWindowDatePicker, ShowsLongDayAndMonthNamesWholeAtEveryFontSize)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        QFont font = w.font();
        font.setPointSizeF(font.pointSizeF() * scale);
        w.setFont(font);
        w.show();
        w.tabs()->setCurrentIndex(static_cast<int>(Page::Dates));
        w.resize(w.minimumSizeHint());
        QCoreApplication::processEvents();
        QDateEdit* picker = w.datesPage()->datePicker();
        // The editor inside the QDateEdit; its inner width is what the date has to fit, as the
        // arrow button takes part of the picker.
        auto* edit = picker->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps two pixels on each side of its text.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
        // Every weekday with every month, two-digit days.
        for (int month = 1; month <= 12; ++month) {
            // Seven days in a row contain each weekday once, whatever day the month starts on, so
            // 20 to 26 covers them all with two digits.
            for (int day = 20; day <= 26; ++day) {
                const QString text = picker->locale().toString(QDate(2027, month, day), picker->displayFormat());
                EXPECT_LE(edit->fontMetrics().horizontalAdvance(text), room) << text.toStdString();
            }
        }
    }
}

// The rectangle of a log line in the view's text area.
QRect lineRect(const ui::EventLogView* view, int index)
{
    // The rectangle is relative to the viewport: its top is negative for a line scrolled off
    // above, and at or beyond the viewport's height for one below.
    return view->cursorRect(QTextCursor(view->document()->findBlockByNumber(index)));
}

// The window with its font `scale` times as large, at least the size it asks.
void showAtScale(ui::MainWindow& w, double scale)
{
    QFont font = w.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    w.setFont(font);
    w.show();
    // Grows the window where the larger font needs it but does not shrink it, so the log view
    // keeps its ordinary height at scale 1.
    w.resize(w.size().expandedTo(w.minimumSizeHint()));
    // The new layout has to be in place before line positions are measured.
    QCoreApplication::processEvents();
}

// Whether log line `index` shows whole in the view.
bool lineShown(const ui::EventLogView* view, int index)
{
    const QRect r = lineRect(view, index);
    // QRect::bottom() is top + height - 1, so the comparison is strict. In a viewport 100 high, a
    // line from 80 that is 20 high has its bottom at 99 and is whole.
    return r.top() >= 0 && r.bottom() < view->viewport()->height();
}

// `count` lines written at the log's cursor, then shown.
void writeLogLines(ui::MainWindow& w, EventLog& log, int count)
{
    // write() moves the cursor on, so each text names the line it is on. The view is flushed once
    // after the loop and so meets the lines as one batch.
    for (int i = 0; i < count; ++i)
        log.write(QStringLiteral("line %1").arg(log.cursor()), -1);
    w.flushView();
}

// No line shows only in part at the foot of the text area.
void expectWholeLines(const ui::EventLogView* view)
{
    const int height = view->viewport()->height();
    // With no text area, no line would count as visible and the loop would pass without checking
    // anything.
    ASSERT_GT(height, 0);
    for (int i = 0; i < EventLog::LineCount; ++i) {
        const QRect r = lineRect(view, i);
        // Picks the lines that touch the text area at all; each of them must then lie in it
        // completely, at the top edge as well as at the foot.
        if (r.top() < height && r.bottom() >= 0) {
            EXPECT_TRUE(r.top() >= 0 && r.bottom() < height) << "line " << i << " shows cut";
        }
    }
}

TEST(EventLogViewInWindow, KeepsTheWritingPositionInSightWithWholeLinesUnlessScrolledAway)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        showAtScale(w, scale);
        ui::EventLogView* view = w.controllerPage()->logView();
        EventLog& log = rig.controller.mutableLog();
        const auto shown = [&](int index) { return lineShown(view, index); };
        const auto writeLines = [&](int count) { writeLogLines(w, log, count); };

        writeLines(40);
        EXPECT_TRUE(shown(39));
        EXPECT_TRUE(shown(40)); // the next line to be written
        expectWholeLines(view);

        // The user scrolls up to read: the view stays there.
        view->verticalScrollBar()->setValue(0);
        // The cursor moves on to 50, out of sight, and the scroll position must not change.
        writeLines(10);
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        EXPECT_FALSE(shown(50));
        expectWholeLines(view);

        // Back at the writing position, the view follows again.
        view->verticalScrollBar()->setValue(45);
        ASSERT_TRUE(shown(50));
        writeLines(30);
        EXPECT_TRUE(shown(80));
        expectWholeLines(view);

        // The log starting afresh takes the view to its top.
        log.clearMemo();
        writeLines(1);
        EXPECT_TRUE(shown(0));
        EXPECT_TRUE(shown(1));

        // At the last lines too, and with a line wider than the view (a
        // scroll bar below the text).
        log.setCursor(EventLog::LineCount - 1);
        // At 500 characters the line brings up the horizontal scroll bar, which takes height from
        // the text area. The view has to adjust, or the last line would be cut or hidden.
        log.put(QString(500, QLatin1Char('x')));
        w.flushView();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown(EventLog::LineCount - 1));
        expectWholeLines(view);
    }
}

TEST(EventLogViewInWindow, FollowsAgainWhenTheWritingLineIsInSightAndOnClearLogAndRun)
{
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        WindowRig rig;
        ui::MainWindow& w = rig.window;
        showAtScale(w, scale);
        ui::EventLogView* view = w.controllerPage()->logView();
        QScrollBar* bar = view->verticalScrollBar();
        EventLog& log = rig.controller.mutableLog();
        const auto shown = [&](int index) { return lineShown(view, index); };
        const auto writeLines = [&](int count) { writeLogLines(w, log, count); };
        // Moves the bar as a user would and makes sure the view has really let go. Without that
        // check, the "follows again" expectations could pass although following had never ended.
        const auto scrollAway = [&](int value) {
            bar->setValue(value);
            ASSERT_FALSE(view->followsWriting());
        };

        // Scrolled to the top while the log writes further down: the log
        // blanked (its wrap) writes at line 0 again, in sight: followed.
        writeLines(40);
        scrollAway(0);
        log.clearMemo();
        writeLines(1);
        EXPECT_TRUE(view->followsWriting());
        writeLines(30);
        EXPECT_TRUE(shown(30));

        // Scrolled to the foot of the 204 lines: Clear Log brings the view
        // back to the top and follows.
        scrollAway(bar->maximum());
        QTest::mouseClick(w.clearLogButton(), Qt::LeftButton);
        EXPECT_TRUE(shown(0));
        EXPECT_TRUE(view->followsWriting());
        writeLines(25);
        EXPECT_TRUE(shown(25));

        // Scrolled to the foot again: Run shows its "Started" line.
        scrollAway(bar->maximum());
        rig.setup.code.set(QStringLiteral("out 1"));
        // The fixture's clickRun() is not available in a plain TEST, so the limit is set here,
        // again counted from the pump's present value.
        rig.stopAfter = rig.pump.count + 50;
        QTest::mouseClick(w.runButton(), Qt::LeftButton);
        w.flushView();
        // "Started" has seven letters, so right(7) leaves out the stamp. Asserted because the
        // checks below rely on this line number.
        ASSERT_EQ(rig.controller.log().line(25).right(7), QStringLiteral("Started"));
        EXPECT_TRUE(shown(25));
        EXPECT_TRUE(shown(26)); // "Stopped"
        EXPECT_TRUE(view->followsWriting());

        // Scrolled away and back onto the line being written: followed.
        scrollAway(0);
        bar->setValue(std::max(0, log.cursor() - 1));
        EXPECT_TRUE(view->followsWriting());
    }
}

} // namespace
} // namespace zendrell::test
