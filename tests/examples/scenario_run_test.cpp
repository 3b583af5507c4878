// Each example runs in the headless runner's code on a real simulated port
// file, driven by its scenario on a fake clock: the scenario's pins are set
// as zendrell-port sets them, and its expectations read the port file.
#include "example_files.h"
#include "scenario.h"

#include "app/headless_runner.h"
#include "platform/linux_port.h"
#include "platform/port_tool.h"
#include "support/fake_parport_system.h"
#include "support/rig.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zendrell::test {
namespace {

// The fake clock moves 1 ms every this many yields of the scan cycle: a scan
// of an example takes a few milliseconds, well inside the 0.1 s or more the
// scenarios leave between a change and what they expect of it.
constexpr long YieldsPerMs = 20;

// One example's run: the runner's session on a manual clock and timers, the
// simulated port of a temporary folder, a sound that records, the runner's
// boxes. The scenario's lines act at the yields as the clock passes them;
// after the last one the stop procedure ends the run.
class ScenarioRun {
public:
    explicit ScenarioRun(const Scenario& scenario)
        : clock(scenario.start.value_or(QDateTime(QDate(2026, 6, 1), QTime(12, 0)))),
          timers(clock),
          scenario_(scenario)
    {
        pump.onYield = [this](long n) { atYield(n); };
    }

    // Runs the program file as zendrell-run does; its exit code.
    int run(const QString& programFile)
    {
        RunnerOptions options;
        options.codeFile = QFile::encodeName(programFile);
        return runProgramFile(session, dialogs, options);
    }

    // The first step not done (the run ended before it), or the end.
    std::size_t stepsDone() const { return next_; }

    QStringList failures;
    QString errors; // what the runner wrote to standard error

    QTemporaryDir tmp;
    ManualClock clock;
    ManualTimerService timers;
    CallbackPump pump;
    FakeParportSystem parports; // no parallel port: the simulated one
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    LinuxPort port{clock, parports, place};
    RecordingSound sound;
    QTextStream errStream{&errors};
    StreamDialogs dialogs{errStream};
    Session session{Services{port, clock, pump, timers, sound, dialogs}};

private:
    void atYield(long n)
    {
        if (n % YieldsPerMs == 0)
            clock.advance(1);
        timers.fireDue();
        while (next_ < scenario_.steps.size() && scenario_.steps[next_].atMs <= clock.monotonicMs())
            perform(scenario_.steps[next_++]);
        if (next_ == scenario_.steps.size() && !stopped_) {
            stopped_ = true;
            session.controller().stop();
        }
    }

    std::uint16_t base() const { return session.controller().state().portAddress; }

    // The data register as the port file holds it.
    std::uint8_t portData() const
    {
        QFile f(place.fileFor(base()));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = f.read(1);
        return bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
    }

    void fail(const ScenarioStep& step, const QString& what)
    {
        failures << QStringLiteral("%1:%2: %3").arg(scenario_.file).arg(step.line).arg(what);
    }

    void perform(const ScenarioStep& step)
    {
        using Kind = ScenarioStep::Kind;
        switch (step.kind) {
        case Kind::Pins: {
            // What `zendrell-port pins ...` does, on this port's file.
            QString out, err;
            QTextStream outStream(&out), errStream(&err);
            const QStringList args = QStringList{QStringLiteral("--port"), QString::number(base()),
                                                 QStringLiteral("pins")} + step.pins;
            if (runPortTool(args, place, clock, outStream, errStream) != 0)
                fail(step, QStringLiteral("zendrell-port pins %1: %2").arg(step.pins.join(u' '), err.trimmed()));
            return;
        }
        case Kind::Clock:
            clock.setNow(QDateTime(clock.now().date(), step.clock));
            return;
        case Kind::ExpectData:
        case Kind::ExpectOut: {
            const std::uint8_t data = portData();
            const bool met = step.kind == Kind::ExpectData ? data == step.data
                                                           : (((data >> (step.output - 1)) & 1u) != 0) == step.on;
            if (!met)
                fail(step, QStringLiteral("expected %1, saw data %2").arg(step.expected(), dataBits(data)));
            return;
        }
        case Kind::ExpectLog: {
            const QStringList log = logTextsOf(session.controller().log());
            if (!log.contains(step.text))
                fail(step, QStringLiteral("expected %1, the log holds: %2").arg(step.expected(), log.join(QStringLiteral(" | "))));
            return;
        }
        case Kind::ExpectSounds: {
            const auto started = sound.played.size();
            if (started != step.count)
                fail(step, QStringLiteral("expected %1, saw %2").arg(step.expected()).arg(started));
            for (const QString& path : sound.played) {
                if (!QFileInfo(path).isFile())
                    fail(step, QStringLiteral("the sound started names no file: '%1'").arg(path));
            }
            return;
        }
        }
    }

    const Scenario& scenario_;
    std::size_t next_ = 0;
    bool stopped_ = false;
};

class ExampleScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleScenario, RunsAsItsScenarioSays)
{
    const Scenario scenario = readScenario(exampleFile(GetParam(), ".scenario"));
    for (const QString& error : scenario.errors)
        ADD_FAILURE() << error.toStdString();
    if (!scenario.errors.isEmpty())
        return;

    ScenarioRun run(scenario);
    ASSERT_TRUE(run.tmp.isValid());
    const int exitCode = run.run(exampleFile(GetParam(), ".prg"));
    for (const QString& failure : run.failures)
        ADD_FAILURE() << failure.toStdString();
    if (run.stepsDone() < scenario.steps.size()) {
        ADD_FAILURE() << QStringLiteral("%1:%2: the run ended before this line")
                             .arg(scenario.file)
                             .arg(scenario.steps[run.stepsDone()].line)
                             .toStdString();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(run.errors.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScenario, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace zendrell::test
