// The scenario player: expectations on points and counts, waiting with a time
// limit, the calendar across a new year's midnight, a day in simulated time,
// and a run that ends before its scenario does.
#include "scenario/scenario_player.h"

#include "support/fake_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

// A program file of its own in a temporary folder: LPT2, inputs active high,
// the given settings and rules.
class PlayerFixture : public ::testing::Test {
protected:
    // Plays the scenario against the rules; the failures as "LINE: TEXT".
    QStringList play(const QString& scenarioText, const QString& rules, const QString& settings = {},
                     const QString& sections = {})
    {
        EXPECT_TRUE(tmp.isValid());
        write(QStringLiteral("rules.cde"), rules);
        write(QStringLiteral("test.prg"), QStringLiteral("[Zendrell]\nPort=LPT2\nInputs=1\nProgram=rules.cde\n") + settings
                                              + sections);
        scenario = parseScenario(QStringLiteral("x"), scenarioText);
        EXPECT_TRUE(scenario.errors.isEmpty()) << scenario.errors.join(u'\n').toStdString();
        player = std::make_unique<ScenarioPlayer>(scenario, dialogs);
        outcome = player->play([this](Session& s) {
            StartUpOptions options;
            options.programFile = tmp.filePath(QStringLiteral("test.prg"));
            options.endAtUnreadableProgram = true;
            if (!s.startUp(options))
                return 1;
            s.controller().run();
            return 0;
        });
        QStringList failures;
        for (const ScenarioFailure& f : outcome.failures)
            failures << QStringLiteral("%1: %2").arg(f.line).arg(f.text);
        return failures;
    }

    void write(const QString& name, const QString& text)
    {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir tmp;
    test::FakeDialogs dialogs;
    Scenario scenario;
    std::unique_ptr<ScenarioPlayer> player;
    ScenarioOutcome outcome;
};

TEST_F(PlayerFixture, ChecksPointsAndCountsAndSaysWhatItSaw)
{
    // Three pulses on input 1 fill counter 1 (preset 3); its input sets latch
    // 9, which starts timer 1 (1 s).
    const QStringList failures = play(QStringLiteral(
        "at 0.2 pins 15=1\nat 0.4 pins 15=0\nat 0.6 pins 15=1\nat 0.8 pins 15=0\n"
        "at 0.9 expect count 31 2\n"
        "at 0.9 expect count 31 3\n"        // 6: unmet
        "at 0.9 expect input 31 on\n"       // 7: unmet
        "at 0.9 expect input 1 off\n"
        "at 1.0 pins 15=1\n"
        "at 1.2 expect input 1 on\n"
        "at 1.2 expect count 31 3\n"
        "at 1.2 expect input 31 on\n"
        "at 1.2 expect input 9 on\n"
        "at 1.2 expect input 21 off\n"
        "at 2.3 expect input 21 on\n"
        "at 2.3 expect input 9 off\n"       // 16: unmet
        "at 2.3 expect data 00000001\n"
        "at 2.3 expect out 1 off\n"         // 18: unmet
        "at 2.3 expect log Full\n"
        "at 2.3 expect log Empty\n"         // 20: unmet
        "at 2.3 expect sounds 1\n"),        // 21: unmet
        QStringLiteral("input 1 out 31\ninput 31 out 9\ninput 9 out 21\ninput 21 out 1\ninput 31 out 51\n"),
        QStringLiteral("Counter1=3\nTimer1=1000\nEvent1=Full\n"));
    EXPECT_EQ(failures, (QStringList{
                            "6: at 0.9 s expected count 31 3, saw 2",
                            "7: at 0.9 s expected input 31 on, saw off",
                            "16: at 2.3 s expected input 9 off, saw on",
                            "18: at 2.3 s expected out 1 off, saw on (data 00000001)",
                            "20: at 2.3 s expected log Empty, saw the log ending: Started | Full",
                            "21: at 2.3 s expected sounds 1, saw 0",
                        }));
    EXPECT_EQ(outcome.passed, 10);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(outcome.endedByItself);
}

TEST_F(PlayerFixture, WaitsForAConditionUpToItsTimeLimit)
{
    // Timer 1 (1.5 s) switches output 1 on 1.5 s after input 1.
    const QStringList failures = play(QStringLiteral("at 0.5 pins 15=1\n"
                                                     "within 2.0 expect out 1 on\n"
                                                     "at 0.6 within 1.0 expect out 1 on\n"
                                                     "at 0.7 within 0.5 expect out 1 off\n"
                                                     "at 3.0 within 1 expect input 21 on\n"),
                                      QStringLiteral("input 1 out 21\ninput 21 out 1\n"), QStringLiteral("Timer1=1500\n"));
    EXPECT_EQ(failures, QStringList{"3: at 1.6 s expected out 1 on within 1.0 s, saw off (data 00000000)"});
    EXPECT_EQ(outcome.passed, 3);
    // The run ends once the last condition is decided, not at its limit.
    EXPECT_LT(outcome.simulatedMs, 3100);
}

TEST_F(PlayerFixture, RunsAcrossTheNewYearsMidnight)
{
    const QString dates = QStringLiteral("[Dates]\nDate1=01/01/2027    00:00\n[OnFor]\nDate1Off=01/01/2027    00:02\n"
                                         "[Extended]\nDate1=0\n");
    const QStringList failures =
        play(QStringLiteral("start 2026-12-31 23:59:00\n"
                            "at 59.5 expect input 61 off\n"
                            "at 59.5 expect out 1 off\n"
                            "at 60.5 expect input 61 on\n"
                            "at 60.5 expect data 00000001\n"
                            "at 60.5 expect log Happy new year\n"
                            "at 179.5 expect input 61 on\n"
                            "at 180.5 expect input 61 off\n"),
             QStringLiteral("input 61 out 1\ninput 61 out 51\n"), QStringLiteral("Event1=Happy new year\n"), dates);
    EXPECT_EQ(failures.join(u'\n').toStdString(), "");
    EXPECT_EQ(outcome.passed, 7);
    EXPECT_EQ(player->clock().now().date(), QDate(2027, 1, 1));
}

TEST_F(PlayerFixture, PlaysADayInSimulatedTime)
{
    // Daily event 1 from 20:00 for 180 minutes; the flasher (10 s) on output
    // 2 ticks all day long, and its phase at 20:00 shows no tick came late.
    const QString daily = QStringLiteral("[Daily]\nTime1=20:00\n[OnFor]\nTime1=180\n");
    const QStringList failures = play(QStringLiteral("start 2026-06-01 00:00:00\n"
                                                     "at 71999.5 expect data 00000010\n"
                                                     "at 72000.5 expect data 00000001\n"
                                                     "at 72010.5 expect data 00000011\n"
                                                     "at 82799.5 expect data 00000011\n"
                                                     "at 82800.5 expect data 00000000\n"
                                                     "at 86399.5 expect input 71 off\n"),
                                      QStringLiteral("input 71 out 1\ninput 99 out 2\n"), QStringLiteral("Flash=10000\n"),
                                      daily);
    EXPECT_EQ(failures.join(u'\n').toStdString(), "");
    EXPECT_EQ(outcome.passed, 6);
}

TEST_F(PlayerFixture, ARunThatEndsEarlyFailsWhatItNeverReached)
{
    // Timer 1's preset does not convert: the run stops with an error when
    // input 1 starts the timer.
    const QStringList failures = play(QStringLiteral("at 0.2 expect out 1 off\n"
                                                     "at 0.5 pins 15=1\n"
                                                     "at 0.5 within 3 expect out 2 on\n"
                                                     "at 1.0 expect out 1 on\n"),
                                      QStringLiteral("input 1 out 21\ninput 21 out 1\n"), QStringLiteral("Timer1=soon\n"));
    ASSERT_EQ(failures.size(), 2) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("3: at 3.5 s expected out 2 on within 3.0 s, but the run had ended at 0.5")))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("4: at 1.0 s expected out 1 on, but the run had ended at 0.5")))
        << failures[1].toStdString();
    EXPECT_TRUE(outcome.endedByItself);
    EXPECT_EQ(outcome.passed, 1);
    EXPECT_FALSE(dialogs.boxes.empty());
}

} // namespace
} // namespace zendrell
