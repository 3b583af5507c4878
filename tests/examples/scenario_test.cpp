// The scenario format: every form it documents reads, and a line it cannot
// read is named with its number instead of being passed over.
#include "scenario.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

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
        "at 10.125 expect sounds 2\n"));
    // The parse must have succeeded, and have given exactly six steps, before the checks below
    // index into them.
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.join(u'\n').toStdString();
    EXPECT_EQ(s.start, QDateTime(QDate(2026, 6, 1), QTime(19, 59, 50)));
    ASSERT_EQ(s.steps.size(), 6u);
    using Kind = ScenarioStep::Kind;
    EXPECT_EQ(s.steps[0].kind, Kind::Pins);
    EXPECT_EQ(s.steps[0].line, 4);
    EXPECT_EQ(s.steps[0].pins, (QStringList{"15=1", "13=0"}));
    // Seconds become whole milliseconds: 0.25 gives 250, and 10.125 further down gives 10125, so
    // three decimals survive exactly.
    EXPECT_EQ(s.steps[1].atMs, 250);
    EXPECT_EQ(s.steps[1].clock, QTime(22, 59, 50));
    // Bit 7 is written first, so 00000011 sets bits 0 and 1, which is 3.
    EXPECT_EQ(s.steps[2].data, 3);
    EXPECT_EQ(s.steps[3].output, 8);
    EXPECT_FALSE(s.steps[3].on);
    // The text as written, but for the comment: a "#" inside a word starts none.
    EXPECT_EQ(s.steps[4].text, QStringLiteral("Car#2 on,  door open"));
    EXPECT_EQ(s.steps[5].atMs, 10125);
    EXPECT_EQ(s.steps[5].count, 2);
    // Nothing before the first pin change but the clock's start.
    EXPECT_FALSE(s.initialData());
}

// Each text is compared with the whole error list joined together, so a second complaint about the
// same text fails the row as well.
TEST(Scenario, NamesTheLineItCannotRead)
{
    // A message starts with the name given to parseScenario, here "x", then the line number; the
    // text without any "at" line has no line to blame and gets only the name. Times may repeat, as
    // the two steps at 1.5 above do, but 0.5 after 1 is refused. Four decimals are refused too,
    // where three were read.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1 pins 15=1\nat 0.5 expect data 00000001", "x:2: the times go back: 0.5 after a later line"},
        {"at 1s pins 15=1", "x:1: '1s' is no time in seconds, such as 1.5"},
        {"at 1.2345 pins 15=1", "x:1: '1.2345' is no time in seconds, such as 1.5"},
        {"pins 15=1", "x:1: a line begins with 'at SECONDS' or 'start'"},
        {"at 1 pins", "x:1: 'pins' needs PIN=LEVEL words, for example 15=1"},
        {"at 1 press 15", "x:1: unknown action 'press': give pins, clock or expect"},
        {"at 1 expect data 0101", "x:1: 'expect data' needs eight bits, bit 7 first, for example 00000011"},
        {"at 1 expect out 9 on", "x:1: 'expect out' needs an output 1-8 and on or off, for example: expect out 2 on"},
        {"at 1 expect out 2 high", "x:1: 'expect out' needs an output 1-8 and on or off, for example: expect out 2 on"},
        {"at 1 expect log", "x:1: 'expect log' needs the text of a log line"},
        {"at 1 expect sounds some", "x:1: 'expect sounds' needs a count"},
        {"at 1 expect lamp 2", "x:1: unknown expectation 'lamp': give data, out, log or sounds"},
        {"at 1 clock 25:00:00", "x:1: 'clock' needs a time HH:MM:SS"},
        {"at 1 pins 15=1\nstart 2026-06-01 20:00:00", "x:2: 'start' comes once, before the first 'at' line"},
        {"start tomorrow", "x:1: 'start' needs a date and time YYYY-MM-DD HH:MM:SS"},
        {"# nothing", "x: no 'at' line"},
    };
    for (const auto& c : cases) {
        const Scenario s = parseScenario(QStringLiteral("x"), QString::fromUtf8(c.text));
        EXPECT_EQ(s.errors.join(u'\n').toStdString(), c.error) << c.text;
    }
}

TEST(Scenario, TheInitialDataIsTheFirstExpectedBeforeAnyChange)
{
    // The first two rows show that log and output expectations are passed over on the way to the
    // data: 00000010 gives 2 and 00000001 gives 1. In the last two a pins or clock step at 0.1
    // comes first, so the data expected at 0.2 no longer counts as initial. The optional keeps
    // "none" apart from an expected byte of 0.
    const struct {
        const char* text;
        std::optional<std::uint8_t> initial;
    } cases[] = {
        {"at 0.2 expect log Started\nat 0.2 expect data 00000010\nat 1 pins 15=1", 2},
        {"at 0.2 expect out 2 on\nat 0.3 expect data 00000001", 1},
        {"at 0.1 pins 15=1\nat 0.2 expect data 00000001", std::nullopt},
        {"at 0.1 clock 20:00:00\nat 0.2 expect data 00000001", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseScenario(QStringLiteral("x"), QString::fromUtf8(c.text)).initialData(), c.initial) << c.text;
}

} // namespace
} // namespace zendrell::test
