#include "support/rig.h"
#include "support/scan_yields.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// Title of the boxes for a bad line and for too many lines; an empty program and a failed
// conversion have other titles.
const QString ProgramErrorTitle = QStringLiteral("Error");

} // namespace

TEST(ScanCycle, OutputFollowsInputOnEveryScan)
{
    Rig rig;
    rig.onYield = [&](long n) {
        if (n == 100)
            rig.setInputs({1});
        if (n == 400)
            rig.setInputs({});
    };
    std::vector<std::uint8_t> seen;
    // Wraps the handler set above. The capture copies it before the assignment replaces it, so
    // `script` is the old one, and the sample is taken after the inputs have been switched.
    rig.onYield = [&, script = rig.onYield](long n) {
        script(n);
        if (n == 300 || n == 700)
            seen.push_back(rig.data());
    };
    rig.run(QStringLiteral("Input 1 OUT 2"), 1000);
    // At 300 input 1 has been on for 200 yields and at 700 off for 300, so the output has had
    // several scans to follow each time.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{2, 0}));
    // Run writes the program back to the field in lower case.
    EXPECT_EQ(rig.setup.code.text(), QStringLiteral("input 1 out 2"));
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped"}));
    EXPECT_TRUE(rig.controller.controls().runEnabled);
    EXPECT_FALSE(rig.controller.controls().stopEnabled);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

TEST(ScanCycle, CombinesStrictlyLeftToRight)
{
    // (input 1 or input 2) and input 3, not input 1 or (input 2 and input 3)
    const struct {
        std::initializer_list<int> inputs;
        bool on;
    } cases[] = {
        {{}, false}, {{1}, false}, {{2, 3}, true}, {{1, 3}, true}, {{3}, false}, {{1, 2}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.setInputs(c.inputs);
        rig.run(QStringLiteral("input 1 or input 2 and input 3 out 4"), 200);
        EXPECT_EQ(rig.data() == 8, c.on) << "inputs " << c.inputs.size();
    }
}

TEST(ScanCycle, RowsOfTheEvaluator)
{
    // `data` is the whole register after the run, with output n as bit n-1: output 5 gives 16,
    // output 3 gives 4. Comparing all of it also catches an output driven by mistake.
    const struct {
        const char* code;
        std::initializer_list<int> inputs;
        std::uint8_t data;
    } cases[] = {
        {"not input 1 out 2", {}, 2},
        {"not input 1 out 2", {1}, 0},
        {"out 5", {}, 16},
        {"input 1 and not input 2 out 3", {1}, 4},
        {"input 1 and not input 2 out 3", {1, 2}, 0},
        {"input 1 or not input 2 out 3", {}, 4},
        {"input 1 or not input 2 out 3", {2}, 0},
        {"input 5 out 1", {5}, 1},
        {"input 1 not out 2", {1}, 0},       // "not out N" reads input N and drives nothing
        {"input 1\nout 2", {1}, 2},         // "input 1" alone drives nothing
        {"input 1 7 out 2", {1}, 0},         // a stray number ends the rule
        {"input 1 7 out 2\nout 3", {1}, 4},  // ... and the next line still runs
        {"; comment\nout 1", {}, 1},
        {" ;note\nout 1", {}, 1},            // not a comment: a token beginning ";" ends the line
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.setInputs(c.inputs);
        rig.run(QString::fromUtf8(c.code), 300);
        EXPECT_EQ(rig.data(), c.data) << c.code;
        // Rules that break off or drive nothing do so silently; none of these rows may raise a
        // box.
        EXPECT_TRUE(rig.dialogs.boxes.empty()) << c.code;
    }
}

// Evaluation skips an input that cannot change the result. The x is therefore never converted and
// raises no box, although it is not a number.
TEST(ScanCycle, UnreadInputsAreNotAccessed)
{
    Rig rig; // input 1 off: the "and" step cannot change the value
    rig.run(QStringLiteral("input 1 and input x"), 200);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
    // Makes sure the run went through many scans; without that the missing box would prove
    // nothing.
    EXPECT_GT(rig.port.reads, 10);
    // Only input 1 was read: one read per scan.
    Rig count;
    count.run(QStringLiteral("input 1 and input 2"), 200);
    // Both programs have the same number of words and so the same yields per scan. Equal reads
    // over 200 yields mean that input 2 was not read either.
    EXPECT_EQ(count.port.reads, rig.port.reads);
}

// A bad token is found when its line's turn comes, not before the run, so "out 1" has already been
// carried out. The box shows the line in lower case, as Run rewrote it.
TEST(ScanCycle, BadTokenStopsWithTheLineAndItsText)
{
    Rig rig;
    int cursorWhileOpen = -1;
    rig.dialogs.whileOpen = [&](const FakeDialogs::Box&) { cursorWhileOpen = rig.controller.log().cursor(); };
    rig.run(QStringLiteral("out 1\nINPUT x out 2"));
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    const auto& box = rig.dialogs.boxes[0];
    EXPECT_EQ(box.title, ProgramErrorTitle);
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.placement, BoxPlacement::ProgramError);
    EXPECT_EQ(box.text, QStringLiteral("Error in Line 2\r\ninput x out 2"));
    // "Stopped" comes before the error line: the run is ended first and the error reported after.
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped", "Error: x"}));
    EXPECT_EQ(cursorWhileOpen, 2);          // the error line is written, the cursor not yet raised
    EXPECT_EQ(rig.controller.log().cursor(), 3);
    EXPECT_EQ(rig.data(), 1);               // the lines before it ran once
}

// The box and the log line are both cut to a short beginning, the box text with an ellipsis at its
// end, so a line of a million characters cannot flood either.
TEST(ScanCycle, AHugeBadLineIsShownCut)
{
    Rig rig;
    const QString line = QStringLiteral("input ") + QString(1'000'000, QLatin1Char('x')) + QStringLiteral(" out 2");
    rig.run(line);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    const QString& text = rig.dialogs.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error in Line 1\r\ninput xxx")));
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    EXPECT_LT(text.size(), 300);
    const QString logged = rig.logTexts().last();
    EXPECT_TRUE(logged.startsWith(QStringLiteral("Error: xxx")));
    EXPECT_LT(logged.size(), 300);
}

// Both refusals happen before the run begins: the text is not lower-cased, the editor is not
// locked, and the log gets "Stopped" without a "Started". The rig is used again throughout, so its
// boxes add up and the second one has index 1.
TEST(ScanCycle, TooManyLinesAndNoLines)
{
    Rig rig;
    QString code;
    for (int i = 0; i < 101; ++i)
        code += QStringLiteral("OUT 1\n");
    rig.run(code);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("Program cannot have more than 100 lines."));
    EXPECT_EQ(rig.dialogs.boxes[0].title, ProgramErrorTitle);
    EXPECT_EQ(rig.setup.code.text(), code); // not lower-cased
    EXPECT_FALSE(rig.controller.controls().codeReadOnly);
    EXPECT_TRUE(rig.controller.controls().runEnabled);

    rig.run(QString());
    ASSERT_EQ(rig.dialogs.boxes.size(), 2u);
    EXPECT_EQ(rig.dialogs.boxes[1].text, QStringLiteral("There is no Program to run."));
    EXPECT_EQ(rig.dialogs.boxes[1].title, QStringLiteral("Information"));
    EXPECT_EQ(rig.dialogs.boxes[1].icon, BoxIcon::Information);
    EXPECT_EQ(rig.logTexts(), QStringList({"Stopped", "Stopped"}));

    // Exactly 100 lines are allowed, and the line break after the last does not count as another
    // line. The limit of 3000 yields gives such a long scan time to drive its output.
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QStringLiteral("out 1\n");
    rig.run(hundred, 3000);
    EXPECT_EQ(rig.dialogs.boxes.size(), 2u);
    EXPECT_EQ(rig.data(), 1);
}

TEST(ScanCycle, NumberErrorsOfGetAndSetOutput)
{
    Rig rig;
    // Input 1 has to be on: with it off the "and" would skip the missing number and no box would
    // appear.
    rig.setInputs({1});
    rig.run(QStringLiteral("input 1 and input"));
    ASSERT_FALSE(rig.dialogs.boxes.empty());
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("Error: input number is missing or incorrect."));
    EXPECT_EQ(rig.dialogs.boxes[0].placement, BoxPlacement::ProgramError);
    // Unlike a bad token, a bad number adds no "Error:" line to the log.
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped"}));

    Rig out;
    // Input 1 is off here, yet the box appears: the output number is converted whether the
    // condition holds or not.
    out.run(QStringLiteral("input 1 out x"));
    ASSERT_EQ(out.dialogs.boxes.size(), 1u);
    EXPECT_EQ(out.dialogs.boxes[0].text, QStringLiteral("Error: output number is missing or incorrect."));
}

TEST(ScanCycle, AfterStopTheRestOfTheScanDrivesNothing)
{
    // Input 1 is off while the program runs and comes on with the Stop, so
    // every line left in the scan would switch its point on: an output, a
    // latch, a message, a counter, the sound.
    const QString code = QStringLiteral("input 1 out 2\ninput 1 out 9\ninput 1 out 51\ninput 1 out 31\ninput 1 out 91");
    // The five rules have four words each, so the yields of one line stand for all of them and a
    // scan is five times that plus its end.
    const long line = ruleLineYields(QStringLiteral("input 1 out 2"), 1, 2);
    const long scan = 5 * line + EndOfScanYields;
    // Stop at every yield of the second scan.
    for (long at = scan + 1; at <= 2 * scan; ++at) {
        Rig rig;
        long writesAtStop = -1;
        rig.onYield = [&](long n) {
            // The order is essential: the input comes on after the Stop, so a drive seen later can
            // only come from the rest of the stopped scan. The writes are noted last and so
            // include those `stop` makes itself.
            if (n == at) {
                rig.controller.stop();
                rig.setInputs({1});
                writesAtStop = rig.port.writes;
            }
        };
        rig.run(code);
        SCOPED_TRACE(at);
        // Also fails if the chosen yield was never reached, as `writesAtStop` would still be -1.
        EXPECT_EQ(rig.port.writes, writesAtStop);
        EXPECT_EQ(rig.data(), 0);
        EXPECT_FALSE(rig.controller.state().outputValues[9]);
        EXPECT_FALSE(rig.controller.messageLogged(1));
        EXPECT_EQ(rig.controller.counters().value(1), 0);
        EXPECT_TRUE(rig.sound.played.isEmpty());
        EXPECT_TRUE(rig.dialogs.boxes.empty());
        EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped"}));
        EXPECT_LE(rig.controller.completedScans(), 2u); // no scan began after the Stop
        EXPECT_LT(rig.pump.count, at + line); // the cycle ended at once
    }
}

TEST(ScanCycle, AStoppedScanEndsAtTheYieldOfTheStop)
{
    // Long lines, so that a Stop may come in the middle of a first splitting
    // (the first scan) or of the kept one's yields (the second), of an
    // evaluation or between lines.
    const QString first = QStringLiteral("input 1 and input 2 or not input 3 and input 4 out 5");
    const QString second = QStringLiteral("not input 1 or input 2 out 9");
    const long scan = ruleLineYields(first, 4, 4) + ruleLineYields(second, 2, 2) + EndOfScanYields;
    for (long at = 1; at <= 2 * scan; ++at) {
        SCOPED_TRACE(at);
        Rig rig;
        rig.setInputs({1, 2, 4});
        rig.onYield = [&](long n) {
            if (n == at)
                rig.controller.stop();
        };
        rig.run(first + QStringLiteral("\n") + second);
        EXPECT_EQ(rig.pump.count, at); // no yield after the one that stopped it
        EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped"}));
    }
}

// The flag is set directly and not through `stop`, as a request that may still be taken back. It
// stands for a single yield, after which the run must go on as if nothing had happened.
TEST(ScanCycle, ACloseRequestWithdrawnLetsTheRunGoOn)
{
    Rig rig;
    long scansAfter = 0;
    rig.onYield = [&](long n) {
        if (n == 20)
            rig.controller.mutableState().stopRequested = true; // close asks...
        if (n == 21)
            rig.controller.mutableState().stopRequested = false; // ...and is cancelled
        // Counts yields after the request was withdrawn; up to the limit of 200 there are nearly
        // 180, so more than 100 means the run really went on.
        if (n > 21)
            ++scansAfter;
    };
    rig.run(QStringLiteral("out 1"), 200);
    EXPECT_GT(scansAfter, 100);
}

// `run` is called from within the outer run's yield, so the inner run starts and ends while the
// outer scan is still waiting on the stack. `runs` keeps the handler from starting a third.
TEST(ScanCycle, NestedRunEndsTheOuterCycleAfterItsScan)
{
    Rig rig;
    int runs = 0;
    rig.onYield = [&](long n) {
        if (n == 10 && runs == 0) {
            ++runs;
            rig.controller.stop();
            // Sets the end of the inner run at yield 110; the yield count goes on across both
            // runs.
            rig.maxYields = n + 100;
            rig.controller.run(); // Run pressed while the stopped scan finishes
        }
    };
    rig.run(QStringLiteral("out 1\nout 2"), 100000);
    // The outer cycle adds no "Stopped" of its own when it finally returns.
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped", "Started", "Stopped"}));
    EXPECT_LT(rig.pump.count, 200); // the outer cycle did not resume scanning
}

TEST(ScanCycle, AConversionErrorEndsTheRunAsStopped)
{
    struct Case {
        std::function<void(Rig&)> arrange;
        const char* code;
        const char* box;
        QStringList log;
    };
    const Case cases[] = {
        // Before the scan: the counters' presets are read when Run starts.
        {[](Rig& r) { r.setup.counterPresets[2].set(QStringLiteral("abc")); }, "out 1",
         "'abc' is not a valid integer value.", {"Stopped"}},
        // At the first evaluation step: the daily events are refreshed.
        {[](Rig& r) { r.setup.calendar.dayStart[1].set(QStringLiteral("25:99")); }, "input 1 out 1",
         "'25:99' is not a valid time.", {"Started", "Stopped"}},
        // When the timer starts.
        {[](Rig& r) { r.setup.timerPresets[3].set(QStringLiteral("1o0")); }, "out 23",
         "'1o0' is not a valid integer value.", {"Started", "Stopped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Rig rig;
        c.arrange(rig);
        rig.run(QString::fromLatin1(c.code));
        ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
        EXPECT_EQ(rig.dialogs.boxes[0].title, QStringLiteral("Zendrell"));
        EXPECT_EQ(rig.dialogs.boxes[0].text, QString::fromLatin1(c.box));
        EXPECT_EQ(rig.logTexts(), c.log);
        const ControlsState& shown = rig.controller.controls();
        EXPECT_TRUE(shown.runEnabled);
        EXPECT_FALSE(shown.stopEnabled);
        EXPECT_FALSE(shown.runAnimating);
        EXPECT_FALSE(shown.codeReadOnly);
        EXPECT_TRUE(shown.menusEnabled);
        EXPECT_TRUE(rig.controller.state().stopRequested);
        EXPECT_FALSE(rig.controller.scanMeter().running()); // no "0 scans/s" goes on
    }
}

TEST(ScanCycle, BadInputNeverHangs)
{
    static const char raw[] = "\x01\xff\x7f out 1 \x00\x02 input";
    // The size is passed because the text holds a zero byte, at which a plain C string would end;
    // the -1 leaves out the terminating one.
    const QString garbage = QString::fromLatin1(QByteArray(raw, sizeof raw - 1));
    QString many;
    for (int i = 0; i < 5000; ++i)
        many += QStringLiteral("1 ");
    const QString huge(10 * 1024 * 1024, QLatin1Char('a'));
    // Besides unprintable characters this covers 5000 words against a limit of 101, one word of
    // ten million characters, a line of tabs alone and letters beyond ASCII.
    for (const QString& code : {garbage, many, huge, QStringLiteral("\t\t\t"), QStringLiteral("\u00e9\u00e8 out 1")}) {
        Rig rig;
        rig.run(code, 500);
        // Whether a program ended with an error or ran into the 500 yields, the controller must be
        // stopped and ready for another Run.
        EXPECT_TRUE(rig.controller.state().stopRequested);
        EXPECT_TRUE(rig.controller.controls().runEnabled);
    }
}
