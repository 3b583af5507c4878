// Each example passes its scenario through zendrell-check's own code: the
// program run as zendrell-run runs it, on the scenario player's simulated
// port and clock.
#include "example_files.h"

#include "app/zendrell-run/headless_runner.h"
#include "app/zendrell-run/runner_arguments.h"
#include "app/zendrell-check/scenario_check.h"
#include "scenario/scenario_player.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// Plays each example's scenario against its program and expects a clean pass. The first test goes
// through the checking tool's entry function and reads its summary, while the last drives the
// scenario player directly, because it needs the list of sounds played.
class ExampleScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleScenario, PassesInZendrellCheck)
{
    const QString program = exampleFile(GetParam(), ".prg");
    const QString scenarioFile = exampleFile(GetParam(), ".scenario");
    const Scenario scenario = readScenario(scenarioFile);
    // Stops here on a malformed scenario, so that its faulty lines are shown instead of a puzzling
    // difference in the summary.
    ASSERT_TRUE(scenario.errors.isEmpty()) << scenario.errors.join(u'\n').toStdString();

    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int status = runScenarioCheck({QFile::encodeName(program), QFile::encodeName(scenarioFile)}, outStream, errStream);
    // The number comes from the parsed scenario, so an expectation that was skipped fails the test
    // as well as one that was not met.
    EXPECT_EQ(out.toStdString(), QStringLiteral("%1 passed, 0 failed\n").arg(scenario.expectationCount()).toStdString());
    EXPECT_EQ(err.toStdString(), "");
    EXPECT_EQ(status, 0);
}

// The parameters are read from the examples folder, so a new program file gets its test without a
// change here. Its name becomes part of the test's name, where googletest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenario, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

// The alarm's sound is the file named beside its program file.
TEST(ExampleScenarioSound, NamesTheFileBesideTheProgram)
{
    const Scenario scenario = readScenario(exampleFile("alarm", ".scenario"));
    QString said;
    QTextStream saidStream(&said);
    StreamDialogs dialogs(saidStream);
    ScenarioPlayer player(scenario, dialogs);
    RunnerOptions options;
    options.codeFile = QFile::encodeName(exampleFile("alarm", ".prg"));
    const ScenarioOutcome outcome = player.play([&](Session& s) { return runProgramFile(s, dialogs, options); });
    EXPECT_TRUE(outcome.failures.empty());
    // The count is checked first, since the loop below would check nothing on an empty list.
    ASSERT_EQ(player.soundsPlayed().size(), 2);
    for (const QString& path : player.soundsPlayed())
        EXPECT_EQ(QFileInfo(path).canonicalFilePath(), QFileInfo(exampleFile("alarm", ".wav")).canonicalFilePath());
}

} // namespace
} // namespace zendrell::test
