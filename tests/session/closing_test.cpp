/*
 * Checks what requestClose asks, answers and leaves behind, with the program saved or not, outputs
 * on or off, and a run or a tester polling loop still going beneath the box. A test sets the
 * SetupModel fields, queues answers in the fake dialogs, calls requestClose and then reads the
 * flags, the port and the files. Answers are used up in the order the boxes appear, the reset
 * question before the save question. Where a run must be under way, the close is made from
 * onYield, so it happens inside the run it is meant to end.
 */
#include "session/session.h"

#include "files/ini_document.h"
#include "support/fake_file_dialogs.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

const QString ResetQuestion = QStringLiteral("Reset Output Port to zero before closing?");
const QString SaveQuestion = QStringLiteral("Save Current Program?");

// The references s, window and files are bound to parts of rig, so rig has to be declared before
// them.
class ClosingTest : public ::testing::Test {
protected:
    ClosingTest()
    {
        files.setFileDialogs(&fileDialogs);
        // Settings file and folder both lie in the temporary directory, so a save made by a close
        // stays in there.
        files.setPlaces({QDir(dir.path()).filePath("zendrell.ini"), dir.path()});
    }
    // Puts a byte on the outputs as a run would.
    void outputsOn(std::uint8_t byte)
    {
        // The model and the port both get the byte: the reset question depends on outputByte,
        // while the tests read the result from the port and the lamps.
        s.outputByte = byte;
        rig.controller.showAndCommitOutputs(byte);
    }
    QStringList questions() const { return rig.dialogs.texts(); }

    QTemporaryDir dir;
    Rig rig;
    SetupModel& s = rig.setup;
    WindowCommands& window = rig.session.window();
    FileCommands& files = rig.session.files();
    FakeFileDialogs fileDialogs;
};

TEST_F(ClosingTest, AsksOnlyWhatTheStateCallsFor)
{
    struct Case {
        std::uint8_t byte;
        bool disabled;
        bool saved;
        QStringList asked;
    };
    // Each question depends on its own state, so neither hides the other. The last row fixes the
    // order: the reset comes before the save.
    const Case cases[] = {
        {0, false, true, {}},
        {3, true, true, {}}, // outputs disabled: the port is not asked about
        {3, false, true, {ResetQuestion}},
        {0, false, false, {SaveQuestion}},
        {3, false, false, {ResetQuestion, SaveQuestion}},
    };
    for (const Case& c : cases) {
        Rig fresh;
        fresh.setup.outputsDisabled = c.disabled;
        fresh.setup.outputByte = c.byte;
        fresh.setup.programSaved = c.saved;
        // Two answers are queued for every row; rows that ask fewer questions leave the rest
        // unused.
        fresh.dialogs.answers = {Answer::No, Answer::No};
        EXPECT_TRUE(fresh.session.window().requestClose());
        EXPECT_EQ(fresh.dialogs.texts(), c.asked);
        for (const auto& box : fresh.dialogs.boxes) {
            EXPECT_EQ(box.icon, BoxIcon::Question);
            EXPECT_EQ(box.title, QStringLiteral("Confirm"));
            EXPECT_EQ(box.placement, BoxPlacement::ProgramError);
        }
        // A closed window leaves the program saved and every loop told to stop.
        EXPECT_TRUE(fresh.setup.programSaved);
        EXPECT_TRUE(fresh.controller.state().stopRequested);
        EXPECT_TRUE(fresh.session.tester().pollStopRequested());
        EXPECT_EQ(fresh.setup.outputByte, c.byte); // "No" leaves the port as it is
    }
}

TEST_F(ClosingTest, CancelInEitherQuestionKeepsTheWindowAndWhatRunsBeneath)
{
    // Pass 0 cancels the reset question. Pass 1 answers it with No and cancels the save question,
    // so a Cancel after an earlier answer is covered too.
    for (int cancelled = 0; cancelled < 2; ++cancelled) {
        Rig fresh;
        fresh.setup.outputByte = 1;
        fresh.setup.programSaved = false;
        // A run and a tester polling loop waiting beneath the box.
        fresh.controller.mutableState().stopRequested = false;
        // Both stop flags are down before the close, so finding them up while a box is open shows
        // that requestClose raised them before asking.
        fresh.session.tester().withdrawPollStop();
        fresh.dialogs.answers = cancelled == 0 ? std::deque<Answer>{Answer::Cancel}
                                               : std::deque<Answer>{Answer::No, Answer::Cancel};
        bool flagsWhileAsked = false;
        fresh.dialogs.whileOpen = [&](const FakeDialogs::Box&) {
            flagsWhileAsked = fresh.controller.state().stopRequested && fresh.session.tester().pollStopRequested();
        };
        EXPECT_FALSE(fresh.session.window().requestClose());
        EXPECT_TRUE(flagsWhileAsked);
        // Cancel takes both stops back; left standing, they would end the run and the polling loop
        // although the window stays.
        EXPECT_FALSE(fresh.controller.state().stopRequested);
        EXPECT_FALSE(fresh.session.tester().pollStopRequested());
        EXPECT_FALSE(fresh.setup.programSaved);
        EXPECT_EQ(fresh.setup.outputByte, 1);
    }
}

// The order matters here: the port is zeroed before the save, so the file gets Outputs=0 and not
// the 5 that was on the port.
TEST_F(ClosingTest, ResettingThePortThenSavingStoresOutputsAsZero)
{
    outputsOn(5);
    s.programSaved = false;
    s.code.set(QStringLiteral("out 1"));
    const QString prg = QDir(dir.path()).filePath("p.prg");
    rig.dialogs.answers = {Answer::Yes, Answer::Yes};
    fileDialogs.answers = {prg};
    EXPECT_TRUE(window.requestClose());
    EXPECT_EQ(rig.data(), 0);
    EXPECT_EQ(rig.controller.outputLamps(), 0);
    QFile f(prg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The default is an empty string, so a missing Outputs key fails the comparison instead of
    // passing as zero.
    EXPECT_EQ(IniDocument::parse(QString::fromUtf8(f.readAll())).readText(u"Zendrell", u"Outputs", QString()),
              QStringLiteral("0"));
}

// Unlike a Cancel, a failed save does not take the stops back: the window stays open, but the run
// and the polling loop are still told to end.
TEST_F(ClosingTest, ASaveThatFailsKeepsTheWindowOpenWithTheStopsStanding)
{
    s.programSaved = false;
    rig.controller.mutableState().stopRequested = false;
    rig.session.tester().withdrawPollStop();
    rig.dialogs.answers = {Answer::Yes};
    // The folder no/such does not exist, so the program file cannot be created.
    fileDialogs.answers = {QDir(dir.path()).filePath("no/such/p.prg")};
    EXPECT_FALSE(window.requestClose());
    // An assertion that ends the test, because the next line indexes the second box.
    ASSERT_EQ(rig.dialogs.boxes.size(), 2u);
    EXPECT_TRUE(rig.dialogs.boxes[1].text.startsWith(QStringLiteral("Unable to write to ")));
    EXPECT_TRUE(rig.controller.state().stopRequested);
    EXPECT_TRUE(rig.session.tester().pollStopRequested());
    EXPECT_FALSE(s.programSaved);
}

TEST_F(ClosingTest, ASaveWithNowhereToSaveIsACancel)
{
    s.programSaved = false;
    rig.controller.mutableState().stopRequested = false;
    // Yes is given to the save question, but no file name is queued, so the file dialog behaves as
    // cancelled.
    rig.dialogs.answers = {Answer::Yes};
    EXPECT_FALSE(window.requestClose()); // the Save All dialog is cancelled, no program path
    EXPECT_FALSE(rig.controller.state().stopRequested);
    EXPECT_FALSE(s.programSaved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(ClosingTest, ARunBeneathGoesOnAfterCancelAndEndsAfterItsScanOtherwise)
{
    // Three rules: each scan is a fixed number of yields.
    const QString code = QStringLiteral("out 1\nout 2\nout 3");
    for (const Answer answer : {Answer::Cancel, Answer::No}) {
        Rig r;
        r.setup.code.set(code);
        r.setup.programSaved = true;
        long closedAt = 0;
        bool result = false;
        r.onYield = [&](long n) {
            // By yield 100 the rules have been scanned and an output is on. With No, the run has
            // to end before yield 150; with Cancel it goes on to the limit of 5000.
            if (n == 100) {
                // The outputs are on: the reset question comes first.
                r.dialogs.answers = {answer, answer};
                closedAt = n;
                result = r.session.window().requestClose();
            }
        };
        r.run(code, 5000);
        if (answer == Answer::Cancel) {
            EXPECT_FALSE(result);
            EXPECT_GE(r.pump.count, 5000); // ran on until the rig stopped it
        } else {
            EXPECT_TRUE(result);
            EXPECT_LT(r.pump.count, closedAt + 50); // the scan in progress ended the run
        }
    }
}

TEST_F(ClosingTest, AClosedWindowLeavesTheOutputsAsTheQuestionsLeftThem)
{
    // "input 1 out 1" / "out 2" runs (data 2); the window is closed in each
    // yield of a scan in turn, with the Close button or the window's own
    // close control: Yes to the reset, No to saving. The scan beneath must
    // not put output 2 back on, nor anything in the log.
    const QString code = QStringLiteral("input 1 out 1\nout 2");
    for (const bool closeButton : {true, false}) {
        for (long at = 40; at < 60; ++at) {
            Rig r;
            r.setup.programSaved = false;
            // Minus one can never equal a real count, so the comparisons after the run fail if the
            // closing yield was never reached.
            long writesAfterClose = -1;
            int logLinesAfterClose = -1;
            r.onYield = [&](long n) {
                if (n != at)
                    return;
                ASSERT_EQ(r.data(), 2);
                r.dialogs.answers = {Answer::Yes, Answer::No};
                if (closeButton)
                    r.session.window().closeChosen();
                EXPECT_TRUE(r.session.window().requestClose());
                EXPECT_EQ(r.data(), 0);
                // Taken after the close, so the write that zeroes the port is already counted and
                // one more write from the scan beneath would show.
                writesAfterClose = r.port.writes;
                logLinesAfterClose = static_cast<int>(r.logLines().size());
            };
            r.run(code, 5000);
            SCOPED_TRACE(at);
            EXPECT_EQ(r.dialogs.texts(), (QStringList{ResetQuestion, SaveQuestion}));
            EXPECT_EQ(r.data(), 0);
            EXPECT_EQ(r.port.writes, writesAfterClose);
            EXPECT_EQ(static_cast<int>(r.logLines().size()), logLinesAfterClose);
            // A close at yield 40 must end the run before yield 60, far short of the 5000 allowed.
            EXPECT_LT(r.pump.count, at + 20);
        }
    }
}

TEST_F(ClosingTest, CloseAndExitEndTheRuleBeingEvaluated)
{
    // Cleared first, so that finding it set can only be the work of closeChosen.
    rig.controller.mutableState().lineDone = false;
    window.closeChosen();
    EXPECT_TRUE(rig.controller.state().lineDone);
}

} // namespace
} // namespace zendrell::test
