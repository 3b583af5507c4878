#pragma once

#include "scenario.h"
#include "scenario_port.h"
#include "host/manual_clock.h"
#include "host/manual_timer_service.h"
#include "session/session.h"

#include <array>
#include <QStringList>
#include <functional>
#include <memory>

namespace zendrell {

// An expectation that did not hold, or a line the run never reached.
struct ScenarioFailure {
    int line = 0;
    // "at 0.7 s expected data 00000001, saw 00000010"
    QString text;
};

// What playing a scenario gave.
struct ScenarioOutcome {
    int passed = 0; // expectations met
    std::vector<ScenarioFailure> failures;
    int exitCode = 0;            // what the run returned
    bool endedByItself = false;  // the run ended before the scenario's end
    std::int64_t simulatedMs = 0; // the simulated time the run lasted
};

// Plays a scenario against a program: a session on a simulated clock, timers
// on that clock, a simulated port of its own and a sound that only counts.
// The scenario's lines act at the scan cycle's yields as the clock passes
// their times; after the last one (and every "within" decided) the stop
// procedure ends the run.
//
// Simulated time moves 1 ms every YieldsPerMs yields, so that a scan takes
// time in proportion to its work; and once a whole scan changed nothing (no
// point, output, count, flag or log line, and nothing came from outside), the
// clock jumps to the next moment something can happen: a timer's tick, a
// calendar event's moment, the scenario's next line. A day takes seconds.
class ScenarioPlayer {
public:
    static constexpr long YieldsPerMs = 20;

    // `dialogs` receives the run's boxes. The clock starts at the scenario's
    // start and knows no time zone: its times are the local times the program
    // sees, the same on every machine, without daylight-saving changes.
    ScenarioPlayer(const Scenario& scenario, Dialogs& dialogs);
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    // Runs the program on the session, as zendrell-run does, until it ends;
    // `run` returns its exit code.
    ScenarioOutcome play(const std::function<int(Session&)>& run);

    Session& session() { return session_; }
    const ManualClock& clock() const { return clock_; }
    // The paths of the sounds started, in order.
    const QStringList& soundsPlayed() const { return sounds_.played; }

private:
    class Pump;
    class CountingSound final : public Sound {
    public:
        QStringList played;
        void playSync(const QString& path) override { played << path; }
        void playAsync(const QString& path) override { played << path; }
    };
    class LogWatch final : public View {
    public:
        long writes = 0;
        void logLineChanged(int) override { ++writes; }
        void logCleared() override { ++writes; }
    };
    struct Watch {
        const ScenarioStep* step;
        std::int64_t deadlineMs;
    };
    // Everything a scan's outcome depends on and leaves behind.
    struct ScanState {
        std::array<std::uint8_t, 4> bytes{}; // data, status, output byte, input bits
        std::array<bool, 64> flags{};        // points, timers, counters, edges, events, flasher
        std::array<std::int32_t, 4> counts{};
        long logWrites = 0;
        qsizetype sounds = 0;
        bool operator==(const ScanState&) const = default;
    };

    void atYield();
    // The clock has moved: ticks the timers that are due and performs the
    // steps whose time has come. Returns whether that changed anything.
    bool reachNow();
    void perform(const ScenarioStep& step);
    // Empty when the expectation holds now, else what was seen.
    QString unmet(const Expectation& e) const;
    void checkWatches();
    void fail(const ScenarioStep& step, std::int64_t atMs, const QString& text);
    void scanEnded();
    ScanState scanState() const;
    void jumpToNextMoment();
    bool finished() const { return next_ == scenario_.steps.size() && watches_.empty(); }

    const Scenario& scenario_;
    ManualClock clock_;
    ManualTimerService timers_;
    std::unique_ptr<Pump> pump_;
    ScenarioPort port_;
    CountingSound sounds_;
    LogWatch logWatch_;
    Session session_;

    ScenarioOutcome outcome_;
    std::size_t next_ = 0;
    std::vector<Watch> watches_;
    long yields_ = 0;
    bool stopped_ = false;
    std::uint64_t scansSeen_ = 0;
    // Something came from outside the scan since the last scan ended.
    bool disturbed_ = true;
    ScanState lastState_;
    // The clock moved since the timers and the steps were last looked at.
    bool clockMoved_ = true;
};

} // namespace zendrell
