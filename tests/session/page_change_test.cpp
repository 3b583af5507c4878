/*
 * Runs page changes and program runs against a fake rig and checks the port data, log, bottom row
 * and polling loops they leave. Entering the tester page or starting a run blocks in a loop that
 * yields, and each yield is handed to the script, whose steps make the next move from inside that
 * loop. Calls therefore nest on one stack, and the checks after the outermost call run only when
 * every loop beneath it has ended.
 */
#include "support/rig.h"
#include "support/yield_script.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// Page changes against the fakes; the user's moves are scripted at the
// yields of the scan and polling loops.
struct PageChangeTest : ::testing::Test {
    Rig rig;
    Controller& c = rig.controller;
    IoTester& tester = rig.session.tester();
    WindowCommands& window = rig.session.window();
    YieldScript script;

    PageChangeTest()
    {
        // Script steps run inside the blocking call, so the locals they capture by reference must
        // be declared before that call and outlive it.
        rig.onYield = [this](long n) { script.at(n); };
        // Asks both kinds of loop to end, because a script that gets stuck may be inside a poll, a
        // scan or one within the other.
        script.giveUp = [this] {
            tester.requestPollStop();
            c.stop();
        };
    }
    void enter(Page page) { window.enterPage(page); }
    void expectScriptDone()
    {
        // On failure the message lists the steps that did run, which shows where the script
        // stopped.
        EXPECT_TRUE(script.finished()) << script.done.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(script.gaveUp());
    }
};

TEST_F(PageChangeTest, TheTesterPageStopsEvenWhenNothingRunsThenPollsUntilProgramCode)
{
    BottomRow whilePolling;
    script.then(QStringLiteral("look"), [&] {
        whilePolling = window.bottomRow();
        // No program has been started, yet entering the page has already requested a stop; the
        // single log line below comes from the same entry.
        EXPECT_TRUE(c.state().stopRequested);
        EXPECT_FALSE(tester.pollStopRequested());
        EXPECT_EQ(tester.pollingLoops(), 1);
    });
    script.then(QStringLiteral("program code"), [&] { enter(Page::ProgramCode); });
    enter(Page::IoTester);

    expectScriptDone();
    EXPECT_EQ(rig.logTexts(), QStringList{QStringLiteral("Stopped")});
    EXPECT_EQ(whilePolling, (BottomRow{false, false, false, true, false}));
    EXPECT_EQ(window.bottomRow(), (BottomRow{false, true, false, false, true}));
    EXPECT_EQ(tester.pollingLoops(), 0);
    // One pass for each of the two steps: the pass during which Program Code is entered is still
    // completed and counted.
    EXPECT_EQ(tester.passes(), 2u);
}

TEST_F(PageChangeTest, ARunPressedWhilePollingRunsInsideTheLoopWhichResumesAfterIt)
{
    rig.setInputs({1});
    rig.setup.code.set(QStringLiteral("input 1 out 2"));
    std::uint64_t passesAtRun = 0, passesAfterRun = 0;
    bool runReturned = false;
    script.then(QStringLiteral("controller page"), [&] { enter(Page::Controller); });
    script.then(QStringLiteral("run"), [&] {
        passesAtRun = tester.passes();
        // Blocks until the stop step below ends the run, so that step is reached from a yield of
        // the scan while this one is still unfinished.
        c.run();
        runReturned = true;
        passesAfterRun = tester.passes();
    });
    // Output 2 is bit value 2, so the condition holds once the scan has seen input 1 and driven
    // the output.
    script.when(QStringLiteral("stop"), [&] { return rig.data() == 2; }, [&] { c.stop(); });
    std::uint64_t resumedAt = 0;
    // The flag is set only after the run has returned, so this step cannot fire from within the
    // scan. The pass count it takes lets the next step wait for one further pass, which proves
    // that the polling loop resumed.
    script.when(QStringLiteral("run ended"), [&] { return runReturned; }, [&] { resumedAt = tester.passes(); });
    script.when(QStringLiteral("program code"), [&] { return tester.passes() > resumedAt; },
                [&] { enter(Page::ProgramCode); });
    enter(Page::IoTester);

    expectScriptDone();
    EXPECT_EQ(passesAfterRun, passesAtRun); // no pass while the run ran
    // The first entry comes from entering the tester page, the other two from the run.
    EXPECT_EQ(rig.logTexts(), (QStringList{"Stopped", "Started", "Stopped"}));
    EXPECT_EQ(tester.pollingLoops(), 0);
    EXPECT_EQ(rig.data(), 0);
}

TEST_F(PageChangeTest, ASecondVisitNestsASecondLoopAndProgramCodeEndsBoth)
{
    long writesBeforeEnd = 0;
    std::uint64_t outerPasses = 0, passesAtEnd = 0;
    script.then(QStringLiteral("controller page"), [&] { enter(Page::Controller); });
    script.then(QStringLiteral("tester again"), [&] {
        outerPasses = tester.passes();
        enter(Page::IoTester);
    });
    // Waiting for more than three passes beyond the count at re-entry shows that polling goes on
    // while two loops are nested.
    script.when(QStringLiteral("program code"), [&] { return tester.pollingLoops() == 2 && tester.passes() > outerPasses + 3; },
                [&] {
                    // Outputs 1 and 2 go on first, so that switching off is visible. The write
                    // count is taken after this commit, which keeps the commit itself out of the
                    // difference checked below.
                    rig.setup.outputByte = 3;
                    c.showAndCommitOutputs(3);
                    writesBeforeEnd = rig.port.writes;
                    passesAtEnd = tester.passes();
                    enter(Page::ProgramCode);
                });
    enter(Page::IoTester);

    expectScriptDone();
    EXPECT_EQ(rig.logTexts(), (QStringList{"Stopped", "Stopped"}));
    EXPECT_EQ(tester.pollingLoops(), 0);
    // Each loop switched the outputs off as it ended.
    EXPECT_EQ(rig.port.writes - writesBeforeEnd, 2);
    EXPECT_EQ(rig.data(), 0);
    // The inner loop ended its pass, then the outer one ended the pass it
    // was in when the page was entered again.
    EXPECT_EQ(tester.passes(), passesAtEnd + 2);
}

TEST_F(PageChangeTest, TheTesterEnteredDuringARunHoldsTheStoppedScanWhichThenDrivesNothing)
{
    // "out 5" on eight lines: the tester is entered while the first scan is
    // under way, sends 0, and Program Code ends the polling. The stopped scan
    // beneath must not switch output 5 back on.
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("out 5");
    long writesAfterPolling = -1;
    // Output 5 is bit value 16, so the tester is entered as soon as the first scan has driven it.
    script.when(QStringLiteral("tester"), [&] { return rig.data() == 16; }, [&] { enter(Page::IoTester); });
    // Sent from within the polling loop; two more passes then go by before the data is checked, so
    // a pass that restored the output would show.
    script.when(QStringLiteral("send 0"), [&] { return tester.passes() >= 2; }, [&] {
        c.testerDecimal().set(QStringLiteral("0"));
        tester.sendDecimal();
    });
    script.when(QStringLiteral("program code"), [&] { return tester.passes() >= 4; }, [&] {
        EXPECT_EQ(rig.data(), 0);
        writesAfterPolling = rig.port.writes;
        enter(Page::ProgramCode);
    });
    rig.setup.code.set(lines.join(u'\n'));
    c.run();

    expectScriptDone();
    EXPECT_EQ(rig.logTexts(), (QStringList{"Started", "Stopped"}));
    EXPECT_EQ(rig.data(), 0);
    EXPECT_EQ(c.outputLamps(), 0);
    // The end of the polling wrote 0, and nothing reached the port after it.
    EXPECT_EQ(rig.port.writes, writesAfterPolling + 1);
    // Run being enabled again shows that the stopped scan finished properly after the polling
    // above it returned.
    EXPECT_TRUE(c.controls().runEnabled);
}

TEST_F(PageChangeTest, ACloseRequestEndsEveryLoopAndItsWithdrawalKeepsThemGoing)
{
    std::uint64_t passesAtCancel = 0;
    script.then(QStringLiteral("controller page"), [&] { enter(Page::Controller); });
    script.then(QStringLiteral("tester again"), [&] { enter(Page::IoTester); });
    // The request is made and withdrawn within one step, before either loop regains control. The
    // next step waits for more than five further passes, which it could not get if a loop had
    // taken the request as final.
    script.then(QStringLiteral("close, cancelled"), [&] {
        tester.requestPollStop();
        tester.withdrawPollStop();
        passesAtCancel = tester.passes();
    });
    script.when(QStringLiteral("close"), [&] { return tester.passes() > passesAtCancel + 5; },
                [&] {
                    rig.setup.programSaved = true; // nothing to ask but the outputs
                    rig.dialogs.answers = {Answer::No};
                    EXPECT_TRUE(window.requestClose());
                });
    enter(Page::IoTester);

    expectScriptDone();
    EXPECT_EQ(tester.pollingLoops(), 0);
    // Unlike the cancelled request, the one made by a real close stays in force after the loops
    // have ended.
    EXPECT_TRUE(tester.pollStopRequested());
}

TEST_F(PageChangeTest, TheControllerPageSwitchesTheOutputsOffAlsoDuringARun)
{
    rig.setInputs({1});
    int dataAfterEntry = -1;
    // Outputs 2 and 3 give 2 + 4 = 6. The data is read straight after the entry, before the scan
    // resumes and drives them again.
    script.when(QStringLiteral("controller page"), [&] { return rig.data() == 6; }, [&] {
        enter(Page::Controller);
        dataAfterEntry = rig.data();
    });
    // Same condition as the step before, but the entry has set the data to 0 in between, so 6 can
    // only come from the scan having driven the outputs anew.
    script.when(QStringLiteral("stop"), [&] { return rig.data() == 6; }, [&] { c.stop(); });
    rig.setup.code.set(QStringLiteral("input 1 out 2\ninput 1 out 3"));
    c.run();

    expectScriptDone();
    EXPECT_EQ(dataAfterEntry, 0);
    EXPECT_EQ(c.outputLamps(), 6); // switched on again as the scan went on
}

TEST_F(PageChangeTest, EachPageRunsItsOwnEntryActions)
{
    struct Case {
        Page page;
        bool clearsSaved;
        bool outputsOff;
        int dateSelection; // -1: left as it was
    };
    // The tester page has no row here because entering it blocks in its polling loop until
    // something ends it.
    const Case cases[] = {
        {Page::Controller, false, true, -1},      {Page::ProgramCode, false, false, -1},
        {Page::LabelsEvents, false, false, -1},   {Page::TimersCounters, false, false, -1},
        {Page::DailyEvents, true, false, 1},      {Page::Dates, false, false, 0},
        {Page::QuickHelp, false, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.page));
        // Each case starts from the same state: event 5 selected, outputs 1 and 3 on (4 + 1 = 5),
        // program saved and log empty. What differs after the entry is then the work of that page
        // alone.
        rig.session.calendar().selectDailyEvent(CalendarEditor::DailyControl::StartField, 5);
        rig.setup.outputByte = 5;
        c.showAndCommitOutputs(5);
        rig.setup.programSaved = true;
        // Moves the clock on from the previous case, so the pickers are compared with the time of
        // this entry.
        rig.clock.advance(90'000);
        c.blankLog();

        enter(k.page);
        EXPECT_EQ(window.currentPage(), k.page);
        EXPECT_EQ(!rig.setup.programSaved, k.clearsSaved);
        EXPECT_EQ(rig.data() == 0, k.outputsOff);
        // A negative expectation means the selection must still be the 5 set above.
        EXPECT_EQ(rig.session.calendar().dateSelection(), k.dateSelection < 0 ? 5 : k.dateSelection);
        EXPECT_TRUE(rig.logTexts().isEmpty()); // only the tester page stops
        if (k.page == Page::DailyEvents) {
            EXPECT_TRUE(rig.session.calendar().startFieldHighlighted(1));
            EXPECT_FALSE(rig.session.calendar().startFieldHighlighted(5));
        }
        if (k.page == Page::Dates) {
            EXPECT_EQ(rig.session.calendar().datePicker(), rig.clock.now().date());
            EXPECT_EQ(rig.session.calendar().timePicker().toString(u"hh:mm"), rig.clock.now().time().toString(u"hh:mm"));
        }
    }
}

TEST_F(PageChangeTest, TheBottomRowFollowsEachPage)
{
    // What a page does not mention keeps the state the previous page left.
    struct Step {
        Page page;
        BottomRow row; // run, stop, clear log, "?", file label
    };
    // The order matters, since each row builds on the one before. Daily Events follows the
    // controller page and keeps its file label off, and Labels and Events then switches it on.
    const Step steps[] = {
        {Page::ProgramCode, {false, true, false, false, true}},
        {Page::QuickHelp, {false, true, false, false, true}},
        {Page::Dates, {false, true, false, false, true}},
        {Page::Controller, {true, true, true, false, false}},
        {Page::DailyEvents, {false, true, false, false, false}},
        {Page::LabelsEvents, {false, true, false, false, true}},
        {Page::TimersCounters, {false, true, false, false, true}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.page));
        enter(s.page);
        EXPECT_EQ(window.bottomRow(), s.row);
    }
    // The tester's row is worked out by the function alone, since entering the page would start
    // polling. Every button but the fourth goes off, whatever was on before.
    EXPECT_EQ(bottomRowAfter(Page::IoTester, BottomRow{true, true, true, false, true}),
              (BottomRow{false, false, false, true, false}));
    // Stop stays off here but stayed on in the steps above, so Dates leaves it as found, while it
    // does switch the "?" off.
    EXPECT_EQ(bottomRowAfter(Page::Dates, BottomRow{false, false, false, true, true}),
              (BottomRow{false, false, false, false, true}));
}

} // namespace
} // namespace zendrell::test
