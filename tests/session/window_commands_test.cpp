/*
 * Exercises what entering a page or showing the window does to the rest of the session: the bottom
 * row, a running program, the labels, the calendar selection and the log. Each test builds its own
 * Rig and acts through WindowCommands. The rig's onYield hook lets a test step in while a poll or
 * a run is under way, so it has to be set before the call that starts one.
 */
#include "labels/colour_text.h"
#include "support/rig.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

TEST(WindowCommands, BottomRowFollowsThePages)
{
    Rig rig;
    // The tester page polls until asked to stop: ask at its first yield.
    rig.onYield = [&](long) { rig.session.tester().requestPollStop(); };
    WindowCommands& w = rig.session.window();
    // One session walks through all the pages, so a flag left over from the page before shows up:
    // the fourth, set for the tester, must be gone again on QuickHelp.
    const struct {
        Page page;
        BottomRow row;
    } steps[] = {
        {Page::ProgramCode, {false, true, false, false, true}},
        {Page::IoTester, {false, false, false, true, false}},
        {Page::QuickHelp, {false, false, false, false, false}},
        {Page::TimersCounters, {false, false, false, false, true}},
        {Page::Controller, {true, true, true, false, false}},
    };
    for (const auto& s : steps) {
        w.enterPage(s.page);
        EXPECT_EQ(w.bottomRow(), s.row) << static_cast<int>(s.page);
        EXPECT_EQ(w.currentPage(), s.page);
    }
}

TEST(WindowCommands, EnteringTheTesterStopsEvenWhenNothingRuns)
{
    Rig rig;
    rig.onYield = [&](long) { rig.session.tester().requestPollStop(); };
    rig.session.window().enterPage(Page::IoTester);
    EXPECT_EQ(rig.logTexts(), QStringList({"Stopped"}));
    EXPECT_TRUE(rig.controller.state().stopRequested);
}

TEST(WindowCommands, EnteringTheControllerPageSwitchesOutputsOffDuringARun)
{
    Rig rig;
    rig.setup.inputLabels[2].set(QStringLiteral("Door"));
    rig.setup.inputLabelColour = QStringLiteral("clRed");
    EXPECT_EQ(rig.setup.inputCaptions[2], QString()); // not before the page is entered
    // At the 200th yield the run has already switched output 1 on. Entering the page from inside
    // the hook must clear the byte at once, before the run goes on; the 205 passed to run leaves
    // room for that.
    rig.onYield = [&](long n) {
        if (n == 200) {
            ASSERT_EQ(rig.data(), 1);
            rig.session.window().enterPage(Page::Controller);
            EXPECT_EQ(rig.data(), 0);
        }
    };
    rig.run(QStringLiteral("out 1"), 205);
    EXPECT_EQ(rig.setup.inputCaptions[2], QStringLiteral("Door"));
    EXPECT_EQ(rig.session.window().labelColours().input(1), colours::Red);
}

TEST(WindowCommands, CalendarPagesSelectTheirFirstFields)
{
    Rig rig;
    CalendarEditor& cal = rig.session.calendar();
    // Selects field 3 beforehand, so that the 0 found after entering the page is known to come
    // from enterPage.
    cal.selectDateField(CalendarEditor::DateControl::OnField, 3);
    rig.session.window().enterPage(Page::Dates);
    EXPECT_EQ(cal.dateSelection(), 0);
    rig.setup.programSaved = true;
    rig.session.window().enterPage(Page::DailyEvents);
    EXPECT_EQ(cal.dateSelection(), 1);
    EXPECT_TRUE(cal.startFieldHighlighted(1));
    // Merely entering the daily events page marks the program as unsaved.
    EXPECT_FALSE(rig.setup.programSaved);
}

TEST(WindowCommands, FirstShowingBlanksTheLogOnce)
{
    Rig rig;
    rig.controller.writeStamped(QStringLiteral("before"), EventLog::DefaultLimit);
    // Only the first call blanks the log. The second, made after a new line was written, must
    // leave that line standing.
    rig.session.window().windowShown();
    EXPECT_TRUE(rig.logTexts().isEmpty());
    rig.controller.writeStamped(QStringLiteral("after"), EventLog::DefaultLimit);
    rig.session.window().windowShown();
    EXPECT_EQ(rig.logTexts(), QStringList({"after"}));
}

} // namespace
} // namespace zendrell::test
