#include "engine/rule_explanation.h"
#include "support/rig.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

constexpr std::size_t I(int n) { return static_cast<std::size_t>(n); }

// A rig whose clock runs one millisecond a yield up to 1.5 s and then stands
// still, so that the timers (preset 1 s) have timed out, the flasher (1 s)
// has come on, and every scan after that sees the same points.
struct SteadyRun {
    Rig rig;
    SteadyRun()
    {
        rig.onYield = [this](long) {
            if (rig.clock.monotonicMs() < 1500)
                rig.clock.advance(1);
        };
        CalendarFields& cal = rig.session.calendar().fields();
        cal.dateOn[I(2)].set(QStringLiteral("01/06/2026    11:00"));
        cal.dateOff[I(2)].set(QStringLiteral("01/06/2026    13:00"));
        cal.dayStart[I(4)].set(QStringLiteral("11:58"));
        rig.session.calendar().setMinutes(4, 10);
    }
    void run(const QString& code) { rig.run(code, 8000); }
};

QString arrows(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral(" > "), QStringLiteral(" \u2192 "));
}

// Every operand family and every join, explained in a steady state after a
// run: the words of the steps, and the value the scan drove on the line.
TEST(RuleExplanation, ExplainsEveryOperandFamilyAndJoin)
{
    struct Case {
        std::vector<int> inputs;
        const char* code; // the last line is explained
        const char* text;
    };
    const Case cases[] = {
        {{1, 2}, "input 1 and not input 2 or input 3 out 4",
         "input 1 = on > and not input 2 (on) = off > or input 3 (off) = off > out 4"},
        {{1, 3}, "input 1 and not input 2 or input 3 out 4",
         "input 1 = on > and not input 2 (off) = on > or input 3 (on) = on > out 4"},
        {{5}, "not input 4 and input 5 or not input 1 out 2",
         "not input 4 (off) = on > and input 5 (on) = on > or not input 1 (off) = on > out 2"},
        {{}, "input 1 or not input 2 and input 3 out 2",
         "input 1 = off > or not input 2 (off) = on > and input 3 (off) = off > out 2"},
        // Latches and echoed outputs read back what a rule drove.
        {{1}, "input 1 out 9\ninput 1 out 6\ninput 9 and input 6 and not input 10 out 11",
         "input 9 = on > and input 6 (on) = on > and not input 10 (off) = on > out 11"},
        // Timers (1 s, timed out), counters (preset 0: reached at once).
        {{2}, "input 2 out 21\ninput 2 out 31\ninput 21 and input 31 and not input 22 out 3",
         "input 21 = on > and input 31 (on) = on > and not input 22 (off) = on > out 3"},
        {{2}, "input 2 out 21\ninput 2 out 31\ninput 21 and input 31 or input 22 out 12",
         "input 21 = on > and input 31 (on) = on > or input 22 (off) = on > out 12"},
        // Date event 2 and daily event 4 are on, date event 1 off; the flasher is on.
        {{}, "input 62 and input 74 and input 99 or input 61 out 13",
         "input 62 = on > and input 74 (on) = on > and input 99 (on) = on > or input 61 (off) = on > out 13"},
        // A daily event starts at the time it was set up (here, now) for a minute.
        {{}, "input 61 or input 71 out 14", "input 61 = off > or input 71 (on) = on > out 14"},
        // Inputs read only by one digit: 41, 51 and 01 read off; 16 is no point.
        {{1, 2, 3, 4, 5}, "input 41 or input 51 or input 01 or input 16 out 5",
         "input 41 = off > or input 51 (off) = off > or input 01 (off) = off > or input 16 (off) = off > out 5"},
        // "input N" after a term is another "and".
        {{1}, "input 1 input 2 out 8", "input 1 = on > input 2 (off) = off > out 8"},
        // Targets of every family.
        {{3}, "input 3 out 22", "input 3 = on > out 22"},
        {{3}, "input 3 out 42", "input 3 = on > out 42"},
        {{3}, "input 3 out 51", "input 3 = on > out 51"},
        {{3}, "input 3 out 91", "input 3 = on > out 91"},
        // Rules that drive nothing.
        {{1, 2}, "input 1 and input 2", "input 1 = on > and input 2 (on) = on > drives nothing"},
        {{}, "not out 4", "not out 4 (off) = on > not out: drives nothing"},
        {{1}, "input 1 and input 2 ;note", "input 1 = on > and input 2 (off) = off > drives nothing"},
    };
    for (const Case& c : cases) {
        SteadyRun run;
        run.rig.setInputs(c.inputs);
        run.run(QString::fromUtf8(c.code));
        ASSERT_TRUE(run.rig.dialogs.boxes.empty()) << c.code;
        const std::vector<RuleExplanation> program = explainProgram(run.rig.controller);
        ASSERT_FALSE(program.empty());
        const RuleExplanation& e = program.back();
        EXPECT_EQ(e.text().toStdString(), arrows(c.text).toStdString()) << c.code;
        for (const RuleExplanation& line : program)
            EXPECT_EQ(line.driven, line.lastDriven) << c.code << " / " << line.text().toStdString();
    }
}

TEST(RuleExplanation, NamesTheTargetsFamily)
{
    const std::pair<int, const char*> targets[] = {
        {1, "output"}, {7, "output"}, {9, "latch"}, {24, "timer"}, {33, "counter"},
        {44, "reset"}, {55, "message"}, {91, "sound"}, {61, ""}, {99, ""}, {17, ""},
    };
    Rig rig;
    for (auto [number, family] : targets) {
        const RuleExplanation e = explainRule(QStringLiteral("input 1 out %1").arg(number), rig.controller);
        ASSERT_TRUE(e.hasTarget);
        EXPECT_EQ(e.targetNumber, number);
        EXPECT_EQ(driveFamilyName(e.targetFamily), QString::fromUtf8(family)) << number;
    }
}

TEST(RuleExplanation, TellsWhereRunStops)
{
    Rig rig;
    rig.setInputs({1});
    rig.run(QStringLiteral("input 1 out 16"), 200); // the inputs are read
    struct Case {
        const char* line;
        RuleEnd end;
        const char* text;
    };
    const Case cases[] = {
        {"input 1 and input x", RuleEnd::Stops, "input 1 = on > and input x (no number) > Run stops here"},
        // Not read (the running value decides), so Run goes on.
        {"input 2 and input x", RuleEnd::Stuck, "input 2 = off > and input x (no number) = off > drives nothing"},
        {"input 1 out x", RuleEnd::Stops, "input 1 = on > Run stops here"},
        {"input 1 and", RuleEnd::Stops, "input 1 = on > and (missing) > Run stops here"},
        {"input 1 foo out 2", RuleEnd::LineError, "Run stops at this line"},
        {"INPUT 1 OUT 2", RuleEnd::Drives, "input 1 = on > out 2"},
    };
    for (const Case& c : cases) {
        const RuleExplanation e = explainRule(QString::fromUtf8(c.line), rig.controller);
        EXPECT_EQ(e.end, c.end) << c.line;
        EXPECT_EQ(e.text().toStdString(), arrows(c.text).toStdString()) << c.line;
        EXPECT_EQ(e.driven.has_value(), c.end == RuleEnd::Drives) << c.line;
    }
    EXPECT_EQ(explainRule(QStringLiteral("; a comment"), rig.controller).text(), QString());
    EXPECT_EQ(explainRule(QStringLiteral("x"), rig.controller).kind, LineKind::Short);
}

// Explaining reads what the points hold: no port read, no yield, no step
// counted, no log line, no sound, no timer started, no count.
TEST(RuleExplanation, HasNoSideEffects)
{
    Rig rig;
    rig.setInputs({1, 2});
    const QString code = QStringLiteral("input 1 and not input 2 or input 3 out 4\ninput 1 out 51\ninput 1 out 91\n"
                                        "input 1 out 21\ninput 2 out 31\ninput 31 out 42\ninput 21 or input 62 out 9");
    bool explainedDuringRun = false;
    rig.onYield = [&](long n) {
        if (n != 500)
            return;
        const long reads = rig.port.reads, yields = rig.pump.count;
        const std::uint64_t steps = rig.controller.evaluationSteps();
        explainProgram(rig.controller);
        explainedDuringRun = rig.port.reads == reads && rig.pump.count == yields && rig.controller.evaluationSteps() == steps;
    };
    rig.run(code, 1000);
    EXPECT_TRUE(explainedDuringRun);

    rig.setInputs({3}); // the port changed since the last read: the explanation does not see it
    const long reads = rig.port.reads, writes = rig.port.writes, yields = rig.pump.count;
    const QStringList log = rig.logLines();
    const std::int32_t count = rig.controller.counters().value(1);
    const bool timerRunning = rig.controller.timers().running(1);
    const std::optional<std::int64_t> pending = rig.timers.nextDueMs();
    for (int i = 0; i < 3; ++i) {
        const std::vector<RuleExplanation> e = explainProgram(rig.controller);
        EXPECT_EQ(e[0].text().toStdString(), arrows("input 1 = on > and not input 2 (on) = off > or input 3 (off) = off > out 4").toStdString());
    }
    EXPECT_EQ(rig.port.reads, reads);
    EXPECT_EQ(rig.port.writes, writes);
    EXPECT_EQ(rig.pump.count, yields);
    EXPECT_EQ(rig.logLines(), log);
    EXPECT_EQ(rig.controller.counters().value(1), count);
    EXPECT_EQ(rig.controller.timers().running(1), timerRunning);
    EXPECT_EQ(rig.timers.nextDueMs(), pending);
    EXPECT_EQ(rig.sound.played.size(), 1);
}

// The last driven values are the run's: none before a line drove, cleared at
// the next Run, none for another code.
TEST(RuleExplanation, LastDrivenBelongsToTheRunAndTheCode)
{
    Rig rig;
    rig.setInputs({1});
    rig.run(QStringLiteral("input 1 out 2\n; note\ninput 2 out 3\ninput 1 and"), 400);
    EXPECT_EQ(rig.controller.lastDriven(0), std::optional<bool>(true));
    EXPECT_EQ(rig.controller.lastDriven(1), std::nullopt);
    EXPECT_EQ(rig.controller.lastDriven(2), std::optional<bool>(false));
    EXPECT_EQ(rig.controller.lastDriven(3), std::nullopt);
    EXPECT_EQ(rig.controller.lastDriven(4), std::nullopt);

    // In the next run's first yield nothing has been driven yet.
    std::optional<bool> atStart = true;
    const long before = rig.pump.count;
    rig.onYield = [&, before](long n) {
        if (n == before + 1)
            atStart = rig.controller.lastDriven(0);
    };
    rig.run(rig.setup.code.text(), 400);
    EXPECT_EQ(atStart, std::nullopt);
    EXPECT_EQ(rig.controller.lastDriven(0), std::optional<bool>(true));

    rig.setup.code.set(QStringLiteral("input 1 out 2\ninput 3 out 4"));
    EXPECT_EQ(rig.controller.lastDriven(0), std::nullopt);
}

// Fuzzed programs over every operand family, in changing states: at the
// moment each rule is evaluated, its explanation drives what the scan then
// drives, and the scan's record of it is the point's own value.
TEST(RuleExplanation, DrivesWhatTheScanDrivesOverFuzzedProgramsAndStates)
{
    const QStringList operands = {
        QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),
        QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"),
        QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("24"),
        QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("34"), QStringLiteral("41"), QStringLiteral("51"),
        QStringLiteral("61"), QStringLiteral("62"), QStringLiteral("63"), QStringLiteral("71"), QStringLiteral("72"),
        QStringLiteral("73"), QStringLiteral("91"), QStringLiteral("99"), QStringLiteral("16"), QStringLiteral("01"),
    };
    const int targets[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 21, 22, 24, 31, 32, 34, 41, 42, 44, 51, 53, 91, 61, 99};
    const QString joins[] = {QStringLiteral("and"), QStringLiteral("and not"), QStringLiteral("or"),
                             QStringLiteral("or not"), QStringLiteral("input")};
    QRandomGenerator random(36);
    auto pick = [&](int n) { return static_cast<int>(random.bounded(n)); };

    int compared = 0, drivenOn = 0, drivenOff = 0;
    std::map<PointRead, int> familiesRead;
    for (int program = 0; program < 60; ++program) {
        Rig rig;
        QStringList lines;
        for (int l = 0; l < 8; ++l) {
            if (pick(12) == 0) {
                lines << QStringLiteral("; a note");
                continue;
            }
            QString line = (pick(3) == 0 ? QStringLiteral("not input ") : QStringLiteral("input ")) + operands[pick(operands.size())];
            for (int t = pick(5); t > 0; --t) {
                const QString& join = joins[pick(5)];
                line += (join == u"input" ? QString() : QLatin1Char(' ') + join) + QStringLiteral(" input ")
                        + operands[pick(operands.size())];
            }
            if (pick(10) != 0)
                line += QStringLiteral(" out ") + QString::number(targets[pick(std::size(targets))]);
            lines << line;
        }
        const QString code = lines.join(QLatin1Char('\n'));
        std::vector<std::size_t> ruleLines;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lineKind(lines[i]) == LineKind::Rule)
                ruleLines.push_back(static_cast<std::size_t>(i));

        for (int k = 1; k <= 4; ++k) {
            rig.setup.timerPresets[I(k)].set(QString::number(pick(4) * 100));
            rig.setup.counterPresets[I(k)].set(QString::number(pick(4)));
        }
        rig.setup.flash.set(QString::number(100 + pick(3) * 100));
        CalendarFields& cal = rig.session.calendar().fields();
        for (int n = 1; n <= 3; ++n) {
            const int from = pick(3), to = from + 1 + pick(2); // some windows around 12:00, some not
            cal.dateOn[I(n)].set(QStringLiteral("01/06/2026    %1:00").arg(10 + from));
            cal.dateOff[I(n)].set(QStringLiteral("01/06/2026    %1:00").arg(10 + to));
            cal.dayStart[I(n)].set(QStringLiteral("%1:59").arg(10 + from));
            rig.session.calendar().setMinutes(n, 1 + pick(3) * 30);
        }

        std::size_t ordinal = 0;
        bool inRule = false;
        std::optional<RuleExplanation> pending;
        std::uint64_t scans = 0;
        rig.onYield = [&](long) {
            Controller& c = rig.controller;
            const bool evaluating = !c.state().lineDone;
            if (evaluating) {
                if (!inRule && ordinal < ruleLines.size())
                    ++ordinal;
                inRule = true;
                // Reading changes nothing: the last explanation before the
                // drive is the one of the state the rule drove from.
                pending = explainRule(lines[static_cast<qsizetype>(ruleLines[ordinal - 1])], c);
                return;
            }
            if (inRule && pending) {
                const std::size_t line = ruleLines[ordinal - 1];
                const RuleExplanation& e = *pending;
                EXPECT_EQ(e.driven, c.lastDriven(line)) << lines[static_cast<qsizetype>(line)].toStdString() << " | " << e.text().toStdString();
                if (e.driven && e.targetNumber >= 1 && e.targetNumber <= 8) {
                    EXPECT_EQ(*e.driven, (rig.data() >> (e.targetNumber - 1) & 1) != 0) << e.text().toStdString();
                }
                if (e.driven && e.targetNumber >= 9 && e.targetNumber <= 15) {
                    EXPECT_EQ(*e.driven, c.state().outputValues[I(e.targetNumber)]) << e.text().toStdString();
                }
                if (e.driven && e.targetFamily == PointDrive::Timer) {
                    EXPECT_EQ(*e.driven, c.timers().running(e.targetNumber - 20)) << e.text().toStdString();
                }
                if (e.driven && e.targetFamily == PointDrive::CounterReset) {
                    EXPECT_EQ(*e.driven, c.counters().resetOutputOn(e.targetNumber - 40)) << e.text().toStdString();
                }
                for (const ExplainedStep& s : e.steps)
                    familiesRead[s.family] += s.read;
                ++compared;
                drivenOn += e.driven == std::optional<bool>(true);
                drivenOff += e.driven == std::optional<bool>(false);
            }
            inRule = false;
            pending.reset();
            if (c.completedScans() != scans) {
                // Between scans the world moves: time (timers, flasher,
                // calendar), the inputs, a latch from a panel.
                scans = c.completedScans();
                ordinal = 0;
                rig.clock.advance(pick(250));
                std::vector<int> on;
                for (int n = 1; n <= 5; ++n)
                    if (pick(2))
                        on.push_back(n);
                rig.setInputs(on);
                if (pick(3) == 0)
                    c.driveLatch(9 + pick(7), pick(2) != 0);
            }
        };
        rig.run(code, 20000);
        EXPECT_TRUE(rig.dialogs.boxes.empty()) << code.toStdString();
    }
    EXPECT_GT(compared, 5000);
    EXPECT_GT(drivenOn, 1000);
    EXPECT_GT(drivenOff, 1000);
    for (PointRead family : {PointRead::RealInput, PointRead::OutputValue, PointRead::TimerDone, PointRead::CounterDone,
                             PointRead::DateEvent, PointRead::DailyEvent, PointRead::Flasher})
        EXPECT_GT(familiesRead[family], 100) << static_cast<int>(family);
}

} // namespace
} // namespace zendrell::test
