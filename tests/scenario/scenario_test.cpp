// The scenario language: every form it documents reads, and a line it cannot
// read, or one that could never be checked, is named with its number and why
// instead of being passed over.
#include "scenario/scenario.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

// Line ends are mixed, CRLF and LF, and both must read alike. The comment, start and blank lines
// make no step, so 14 lines give 11 steps.
TEST(Scenario, ReadsEveryForm)
{
    const Scenario s = parseScenario(QStringLiteral("x.scenario"), QStringLiteral(
        "# a comment\r\n"
        "start 2026-06-01 19:59:50\r\n"
        "\r\n"
        "at 0 pins 15=1 13=0   # press start\r\n"
        "at 0.25 clock 22:59:50\n"
        "at 1.5 expect data 00000011\n"
        "at 1.5 expect out 8 off\n"
        "at 2 expect log Car#2 on,  door open  # a comment\n"
        "at 10.125 expect sounds 2\n"
        "at 11 clock 2026-12-31 23:59:00\n"
        "at 12 expect input 9 on\n"
        "at 12 expect count 31 5\n"
        "at 13 within 2.5 expect input 61 off\n"
        "within 1 expect log Deck  full\n"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.join(u'\n').toStdString();
    EXPECT_EQ(s.start, QDateTime(QDate(2026, 6, 1), QTime(19, 59, 50)));
    ASSERT_EQ(s.steps.size(), 11u);
    using Kind = ScenarioStep::Kind;
    using Expect = Expectation::Kind;
    EXPECT_EQ(s.steps[0].kind, Kind::Pins);
    EXPECT_EQ(s.steps[0].line, 4);
    EXPECT_EQ(s.steps[0].pins, (std::vector<std::pair<int, bool>>{{15, true}, {13, false}}));
    EXPECT_EQ(s.steps[1].atMs, 250);
    EXPECT_EQ(s.steps[1].clockTime, QTime(22, 59, 50));
    // A clock step with a time alone leaves the date unset, which tells it apart from the dated
    // form in steps[6].
    EXPECT_FALSE(s.steps[1].clockDate);
    // Bit 7 is written first, so 00000011 is 3.
    EXPECT_EQ(s.steps[2].expect.data, 3);
    EXPECT_EQ(s.steps[3].expect.kind, Expect::Out);
    EXPECT_EQ(s.steps[3].expect.number, 8);
    EXPECT_FALSE(s.steps[3].expect.on);
    // The text as written, but for the comment: a "#" inside a word starts none.
    EXPECT_EQ(s.steps[4].expect.text, QStringLiteral("Car#2 on,  door open"));
    // Moments are kept in whole milliseconds: 10.125 s is 10125.
    EXPECT_EQ(s.steps[5].atMs, 10125);
    EXPECT_EQ(s.steps[5].expect.count, 2);
    EXPECT_EQ(s.steps[6].clockDate, QDate(2026, 12, 31));
    EXPECT_EQ(s.steps[6].clockTime, QTime(23, 59));
    EXPECT_EQ(s.steps[7].expect.kind, Expect::Input);
    EXPECT_EQ(s.steps[7].expect.number, 9);
    EXPECT_EQ(s.steps[8].expect.kind, Expect::Count);
    EXPECT_EQ(s.steps[8].expect.number, 31);
    EXPECT_EQ(s.steps[8].expect.count, 5);
    // No limit is set for a plain "at" expectation, which is what separates it from a "within"
    // one.
    EXPECT_FALSE(s.steps[8].withinMs);
    EXPECT_EQ(s.steps[9].atMs, 13000);
    // The limit is a length counted from atMs, not a moment: this wait may last until 15.5 s.
    EXPECT_EQ(s.steps[9].withinMs, 2500);
    // A "within" line of its own counts from the line before.
    EXPECT_EQ(s.steps[10].atMs, 13000);
    // Counted from the moment of the line before, 13 s, and not from the end of that line's own
    // wait at 15.5 s.
    EXPECT_EQ(s.steps[10].withinMs, 1000);
    // The description puts the keyword back in front and keeps the double space of the log text.
    EXPECT_EQ(s.steps[10].expect.describe(), QStringLiteral("log Deck  full"));
    // The 11 steps less one pin change and two clock settings.
    EXPECT_EQ(s.expectationCount(), 8);
    // Nothing before the first pin change but the clock's start.
    EXPECT_FALSE(s.initialData());
}

// Besides lines that do not parse, this covers lines that parse but could never come true, such as
// an input point that does not exist or a count above 65535. Such a line would otherwise fail, or
// pass, for a reason its writer never meant.
TEST(Scenario, NamesTheLineItCannotRead)
{
    // Times take at most three decimals, as 1.2345 is refused. Pin numbers must be written
    // plainly, so 015 is no pin 15. For a wait the end counts, not the start: 604000 + 800.5 =
    // 604800.5 s is past the limit of 604800 s.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1 pins 15=1\nat 0.5 expect data 00000001", "x:2: the times go back: 0.5 after a later line"},
        {"at 1s pins 15=1", "x:1: '1s' is no time in seconds, such as 1.5"},
        {"at 1.2345 pins 15=1", "x:1: '1.2345' is no time in seconds, such as 1.5"},
        {"pins 15=1", "x:1: a line begins with 'at SECONDS', 'within SECONDS' or 'start'"},
        {"at 1 pins", "x:1: 'pins' needs PIN=LEVEL words, for example 15=1"},
        {"at 1 press 15", "x:1: unknown action 'press': give pins, clock, expect or within"},
        {"at 1 expect data 0101", "x:1: 'expect data' needs eight bits, bit 7 first, for example 00000011"},
        {"at 1 expect out 9 on", "x:1: 'expect out' needs an output 1-8 and on or off, for example: expect out 2 on"},
        {"at 1 expect out 2 high", "x:1: 'expect out' needs an output 1-8 and on or off, for example: expect out 2 on"},
        {"at 1 expect log", "x:1: 'expect log' needs the text of a log line"},
        {"at 1 expect sounds some", "x:1: 'expect sounds' needs a count"},
        {"at 1 expect lamp 2", "x:1: unknown expectation 'lamp': give data, out, input, count, log or sounds"},
        {"at 1 clock 25:00:00", "x:1: 'clock' needs a time HH:MM:SS, or a date and time YYYY-MM-DD HH:MM:SS"},
        {"at 1 pins 15=1\nstart 2026-06-01 20:00:00", "x:2: 'start' comes once, before the first 'at' line"},
        {"start tomorrow", "x:1: 'start' needs a date and time YYYY-MM-DD HH:MM:SS"},
        {"at 1 clock 2026-13-01 20:00:00", "x:1: 'clock' needs a time HH:MM:SS, or a date and time YYYY-MM-DD HH:MM:SS"},
        {"at 1 pins 2=1", "x:1: '2=1': pin 2 is not an input pin (10, 11, 12, 13 or 15)"},
        {"at 1 pins 015=1", "x:1: '015=1': pin 015 is not an input pin (10, 11, 12, 13 or 15)"},
        {"at 1 pins 15=high", "x:1: '15=high' is not PIN=LEVEL (for example 15=1 or 11=0)"},
        {"at 1 expect input 41 on", "x:1: input 41 can never be checked: give 1-15, 21-24, 31-34, 61-68, 71-78 or 99"},
        {"at 1 expect input 16 on", "x:1: input 16 can never be checked: give 1-15, 21-24, 31-34, 61-68, 71-78 or 99"},
        {"at 1 expect input 9", "x:1: 'expect input' needs a point and on or off, for example: expect input 9 on"},
        {"at 1 expect count 21 1", "x:1: count 21 can never be checked: the counters are 31-34"},
        {"at 1 expect count 31 70000", "x:1: a count of 70000 can never be reached: counts run from 0 to 65535"},
        {"at 1 expect count 31", "x:1: 'expect count' needs a counter and a count, for example: expect count 31 5"},
        {"at 1 within 0 expect out 1 on", "x:1: 'within' needs a time limit in seconds above 0, such as 2.0"},
        {"at 1 within 2 pins 15=1", "x:1: 'within' is followed by an expectation, for example: within 2.0 expect out 1 on"},
        {"at 2 pins 15=1\nwithin 2\n", "x:2: 'within' is followed by an expectation, for example: within 2.0 expect out 1 on"},
        {"# nothing", "x: no 'at' line"},
        // A moment years away would play for hours: refused, with the limit.
        {"at 999999999.999 expect out 1 on", "x:1: 'at 999999999.999' is too late: a scenario's moments go up to 604800 s (a week)"},
        {"at 604800.001 expect out 1 on", "x:1: 'at 604800.001' is too late: a scenario's moments go up to 604800 s (a week)"},
        {"at 604000 within 800.5 expect out 1 on", "x:1: 'within 800.5' ends too late: a scenario's moments go up to 604800 s (a week)"},
    };
    for (const auto& c : cases) {
        const Scenario s = parseScenario(QStringLiteral("x"), QString::fromUtf8(c.text));
        // The errors are joined and compared whole, so a second message for the same text fails
        // too. "start tomorrow", for example, must give its own error alone, without the one about
        // a missing 'at' line. That one concerns the whole text and carries no line number.
        EXPECT_EQ(s.errors.join(u'\n').toStdString(), c.error) << c.text;
    }
}

// The limit itself is still allowed: 7 x 24 x 3600 = 604800 s, reached once by 604000 + 800 and
// once directly. The second line also shows that a moment may lie past the start of an earlier
// wait.
TEST(Scenario, TakesMomentsUpToAWeek)
{
    const Scenario s = parseScenario(QStringLiteral("x"), QStringLiteral("at 604000 within 800 expect out 1 on\n"
                                                                         "at 604800 expect out 1 on\n"));
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join(u'\n').toStdString();
}

// Pin and clock steps end the search, since data expected after them may be their result.
// Expectations of another kind, such as log or out, are passed over. One with "within" is passed
// over as well, because it may come true only later: in the last case the 1 is skipped and the 2
// expected at 0.2 s is taken.
TEST(Scenario, TheInitialDataIsTheFirstExpectedBeforeAnyChange)
{
    const struct {
        const char* text;
        // Empty when a change comes before the first plain data expectation.
        std::optional<std::uint8_t> initial;
    } cases[] = {
        {"at 0.2 expect log Started\nat 0.2 expect data 00000010\nat 1 pins 15=1", 2},
        {"at 0.2 expect out 2 on\nat 0.3 expect data 00000001", 1},
        {"at 0.1 pins 15=1\nat 0.2 expect data 00000001", std::nullopt},
        {"at 0.1 clock 20:00:00\nat 0.2 expect data 00000001", std::nullopt},
        {"at 0.1 within 1 expect data 00000001\nat 0.2 expect data 00000010", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseScenario(QStringLiteral("x"), QString::fromUtf8(c.text)).initialData(), c.initial) << c.text;
}

} // namespace
} // namespace zendrell
