/*
 * Tests `checkCodeLine`, which tells without running it what Run would make of a line, from fine
 * through no effect to a stop or a line error. The `Verdicts` table pins exact faults and reasons,
 * and further tests cover the word limit and the marks put on words. The last test feeds the
 * table's lines and several hundred generated ones to a real controller and compares the boxes it
 * raises with the check. A change to the evaluator's rules therefore has to be made in the check
 * too.
 */
#include "engine/rule_check.h"
#include "support/rig.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// Builds a rule of `ones` + 2 words. It is a rule Run cannot go through with, used for its length
// alone.
QString manyWords(int ones)
{
    QString line;
    for (int i = 0; i < ones; ++i)
        line += QStringLiteral("1 ");
    return line + QStringLiteral("out 2");
}

struct Verdict {
    const char* line;
    std::optional<RuleFault> worst; // nothing: the line is fine
    // Reason of the first problem on the line, which need not be the worst. In "input 16 or input
    // x" the first is the unreadable point 16, while the verdict Stops comes from the x.
    const char* firstReason;
};

// The verdict follows which words Run really gets to read. Point 16 always reads off, so "input 16
// and input x" never looks at x and merely has no effect, while "or" has to read it and stops.
// "input 1 and input" depends on the state of input 1, hence MayStop.
const Verdict Verdicts[] = {
    {"input 1 and not input 2 or input 3 out 4", {}, ""},
    {"Input 1 OUT 2", {}, ""},
    {"not input 1 out 2", {}, ""},
    {"out 5", {}, ""},
    {"out 2 ", {}, ""},              // a trailing blank leaves an empty last word
    {"input 6 or input 99 out 12", {}, ""},
    {"; a comment", {}, ""},
    {"", {}, ""},
    {"x", {}, ""},                   // one character: skipped
    {" ;note", {}, ""},              // a last word beginning with ";" ends the rule
    {"out 1 ;note", {}, ""},
    {"inptu 1 out 2", RuleFault::LineError, "unknown word 'inptu'"},
    {"input 1 out 2 ; note", RuleFault::LineError, "';' starts a comment only as the first character of a line"},
    {"input 0 out 2", RuleFault::LineError, "'0' is no point: points start at 1"},
    {"input -3 out 2", RuleFault::LineError, "'-3' is no point: points start at 1"},
    {"input\t1 out 2", RuleFault::LineError, "unknown word 'input\u21921': only blanks separate words"},
    {"input 1 out x", RuleFault::Stops, "'x' is not an output number"},
    {"input 1 out", RuleFault::Stops, "output number is missing"},
    {"out 2\t", RuleFault::Stops, "'2\u2192' is not an output number"},
    {"input x", RuleFault::Stops, "'x' is not an input number"},
    {"input 16 or input x", RuleFault::Stops, "point 16 cannot be read: it always reads off"},
    {"input 1 and input", RuleFault::MayStop, "input number is missing (when it is read)"},
    // Input 1 on: Run stops on "or" read as a number; off: on the missing one.
    {"input 1 and input or or input", RuleFault::Stops, "'or' is not an input number (when it is read)"},
    {"input 16 and input x", RuleFault::NoEffect, "point 16 cannot be read: it always reads off"},
    {"input $10 out 2", RuleFault::NoEffect, "'$10' (point 16) cannot be read: it always reads off"},
    {"input 01 out 2", RuleFault::NoEffect, "'01' always reads off: inputs 1-5 are read by one digit"},
    {"input 41 out 2", RuleFault::NoEffect, "point 41 cannot be read: it always reads off"},
    {"input 1 out 99", RuleFault::NoEffect, "point 99 cannot be driven"},
    {"input 1 out 61", RuleFault::NoEffect, "point 61 cannot be driven"},
    {"input 1 7 out 2", RuleFault::NoEffect, "the rule cannot go on at '7': it drives nothing"},
    {"input 1", RuleFault::NoEffect, "no 'out': the rule drives nothing"},
    {"input 1 not out 2", RuleFault::NoEffect, "'not out' ends the rule without driving an output"},
};

// Lines for comparing the check with Run: the table's, lines of random words,
// and rules with one word changed.
QStringList corpus()
{
    QStringList lines;
    for (const Verdict& v : Verdicts)
        lines << QString::fromUtf8(v.line);
    // With 102, 103 and 102 words these three are over the limit of 101, which lines of random
    // words would never reach.
    lines << manyWords(100) << manyWords(101) << manyWords(99) + QStringLiteral(" x");

    // Mixes keywords in both cases, points that can and cannot be read or driven, odd spellings of
    // numbers, and pieces that are refused.
    const QStringList words = {"input", "out", "and", "or", "not", "Input", "OUT", "1",  "2",  "5",  "6",   "9",
                               "16",    "21",  "41",  "99", "0",   "-3",    "01",  "$1", "x",  ";",  ";c",  "\t2"};
    const QStringList rules = {"input 1 and not input 2 or input 3 out 4", "not input 1 or not input 2 out 9",
                               "input 99 and input 21 out 21", "input 5 or input 6 and not input 9 out 6"};
    // The fixed seed makes a failing line come back on each run. The C++ standard fixes the
    // sequence of `mt19937`, and taking the remainder instead of a library distribution keeps the
    // choices the same across standard libraries.
    std::mt19937 random(20260601);
    auto pick = [&](const QStringList& from) { return from[static_cast<qsizetype>(random() % from.size())]; };
    // One to seven words in random order, about one line in six joined by double blanks. Most are
    // far from a valid rule and test the refusals.
    for (int i = 0; i < 300; ++i) {
        QStringList line;
        const int count = 1 + static_cast<int>(random() % 7);
        for (int w = 0; w < count; ++w)
            line << pick(words);
        lines << line.join(random() % 6 == 0 ? QStringLiteral("  ") : QStringLiteral(" "));
    }
    // Near misses: a valid rule with one word replaced and, one time in three, another taken out.
    // They get deeper into the evaluation than the random lines. The shortest rule has seven
    // words, so removing one never leaves the line empty.
    for (int i = 0; i < 300; ++i) {
        QStringList line = pick(rules).split(QLatin1Char(' '));
        line[static_cast<qsizetype>(random() % line.size())] = pick(words);
        if (random() % 3 == 0)
            line.removeAt(static_cast<qsizetype>(random() % line.size()));
        // One line in eight ends in a blank, which gives it an empty last word.
        lines << line.join(QLatin1Char(' ')) + (random() % 8 == 0 ? QStringLiteral(" ") : QString());
    }
    return lines;
}

} // namespace

TEST(RuleCheck, TellsWhatRunMakesOfALine)
{
    for (const Verdict& v : Verdicts) {
        const QString line = QString::fromUtf8(v.line);
        const LineCheck check = checkCodeLine(line);
        if (!v.worst) {
            EXPECT_TRUE(check.fine()) << v.line << ": " << check.reasons().toStdString();
            continue;
        }
        // An ASSERT, because `problems.front()` below needs at least one problem.
        ASSERT_FALSE(check.fine()) << v.line;
        EXPECT_EQ(check.worst(), *v.worst) << v.line;
        // A line error outranks the other faults: the line is refused before anything of it is
        // evaluated, so this must hold exactly when the worst fault is a LineError.
        EXPECT_EQ(check.stopsWithLineError(), *v.worst == RuleFault::LineError) << v.line;
        EXPECT_EQ(check.problems.front().reason, QString::fromUtf8(v.firstReason)) << v.line;
    }
}

TEST(RuleCheck, LimitsTheWordsOfARule)
{
    EXPECT_FALSE(checkCodeLine(manyWords(99)).stopsWithLineError()); // 99 ones, "out", "2": 101 words
    const LineCheck over = checkCodeLine(manyWords(100));
    ASSERT_TRUE(over.stopsWithLineError());
    EXPECT_EQ(over.problems.front().reason, QStringLiteral("a rule has at most 101 words"));
    // 100 ones with their blanks take 200 characters and "out " four more, so the "2" stands at
    // 204.
    EXPECT_EQ(over.problems.front().span, (TextSpan{204, 1})); // "2", the first word without a slot
}

TEST(RuleCheck, MarksEveryWordWithItsKindAndPlace)
{
    using K = WordKind;
    // Marks are start and length in the line as typed, so leading tabs and double blanks count: in
    // the second line "$1" stands at 8. PointNumber speaks of the number, not of its use: 99 is
    // marked so after "out", although it cannot be driven there.
    const struct {
        const char* line;
        std::vector<WordMark> words;
    } cases[] = {
        {"Input 1 and Not input 16 out 99",
         {{{0, 5}, K::Keyword}, {{6, 1}, K::PointNumber}, {{8, 3}, K::Keyword}, {{12, 3}, K::Keyword},
          {{16, 5}, K::Keyword}, {{22, 2}, K::Number}, {{25, 3}, K::Keyword}, {{29, 2}, K::PointNumber}}},
        {"\tinput  $1 out x", {{{1, 5}, K::Keyword}, {{8, 2}, K::PointNumber}, {{11, 3}, K::Keyword}, {{15, 1}, K::Bad}}},
        // Words after a refused one are still told apart; a last word is not checked.
        {"inptu 1 0 out y", {{{0, 5}, K::Bad}, {{6, 1}, K::PointNumber}, {{8, 1}, K::Bad}, {{10, 3}, K::Keyword}, {{14, 1}, K::Other}}},
        {"out 1 ;end", {{{0, 3}, K::Keyword}, {{4, 1}, K::PointNumber}, {{6, 4}, K::Comment}}},
        {"; out 1", {{{0, 7}, K::Comment}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkCodeLine(QString::fromUtf8(c.line)).words, c.words) << c.line;

    // Words listed only as far as asked; the verdict stays the line's.
    const LineCheck start = checkCodeLine(QStringLiteral("input 1 out x"), 8);
    // "out" starts at 8, the limit given, and is no longer listed.
    EXPECT_EQ(start.words, (std::vector<WordMark>{{{0, 5}, K::Keyword}, {{6, 1}, K::PointNumber}}));
    // The bad output number lies beyond the limit and still decides the verdict.
    EXPECT_EQ(start.worst(), RuleFault::Stops);
}

// The check and a real Run on the core agree on every line of the corpus:
// "Error in Line N" exactly when the check says so; a number box on every
// run when the check says Run stops, and no box at all for a line it finds
// fine or merely without effect.
TEST(RuleCheck, AgreesWithRun)
{
    // No input, all five, and two mixtures, so that conditions come out both ways and words behind
    // an "and" or "or" are read in some states and skipped in others.
    const std::vector<std::vector<int>> inputStates = {{}, {1, 2, 3, 4, 5}, {1, 3}, {2, 4, 5}};
    const QString inputBox = QStringLiteral("Error: input number is missing or incorrect.");
    const QString outputBox = QStringLiteral("Error: output number is missing or incorrect.");
    int lineErrors = 0, stops = 0, quiet = 0;
    for (const QString& line : corpus()) {
        const LineCheck check = checkCodeLine(line);
        const bool lineError = check.stopsWithLineError();
        // MayStop falls into neither this group nor the next. Whether such a line stops depends on
        // the inputs, so only the absence of a line error is compared for it.
        const bool certainStop = !check.fine() && check.worst() == RuleFault::Stops;
        const bool noBox = check.fine() || check.worst() == RuleFault::NoEffect;
        // Counted once per line, outside the loop over the input states.
        lineErrors += lineError;
        stops += certainStop;
        quiet += noBox;
        for (const std::vector<int>& inputs : inputStates) {
            // A fresh rig for each state, so that no latch, box or log line carries over.
            Rig rig;
            rig.setInputs(inputs);
            // The comment line in front shows that comments count in the line number. It also
            // keeps the program from being empty when the line under test is, which would raise a
            // box of its own. 400 yields leave room for the longest lines, whose splitting alone
            // takes about a hundred.
            rig.run(QStringLiteral("; the line under test is line 2\n") + line, 400);
            const QStringList boxes = rig.dialogs.texts();
            const bool ranIntoLineError = !boxes.isEmpty() && boxes.front().startsWith(QStringLiteral("Error in Line 2\r\n"));
            EXPECT_EQ(ranIntoLineError, lineError) << line.toStdString() << " " << check.reasons().toStdString();
            if (certainStop) {
                // An ASSERT, since `front()` of an empty list is not allowed.
                ASSERT_FALSE(boxes.isEmpty()) << line.toStdString();
                // Either text will do: the check promises that Run stops on a number, and the
                // inputs may decide which one it meets first.
                EXPECT_TRUE(boxes.front() == inputBox || boxes.front() == outputBox) << line.toStdString();
            }
            if (noBox) {
                EXPECT_TRUE(boxes.isEmpty()) << line.toStdString() << " " << boxes.join(u'|').toStdString();
            }
        }
    }
    // The corpus reaches every verdict often.
    EXPECT_GT(lineErrors, 100);
    EXPECT_GT(stops, 30);
    EXPECT_GT(quiet, 100);
}
