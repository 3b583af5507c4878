#include "scenario_player.h"

#include "engine/point_map.h"

#include <algorithm>

namespace zendrell {

namespace {

// At most this far in one jump: a safety margin for a moment no one foresaw.
constexpr std::int64_t MaxJumpMs = 60'000;
// A log expectation that fails shows at most this many of the last lines.
constexpr int ShownLogLines = 4;

QStringList logTexts(const EventLog& log)
{
    QStringList out;
    for (int i = 0; i < EventLog::LineCount; ++i) {
        const QString line = log.line(i);
        if (line.isEmpty())
            continue;
        // Without the time stamp: "<stamp>  <text>".
        const qsizetype at = line.indexOf(QStringLiteral("  "));
        out << (line.startsWith(QStringLiteral("Error: ")) || at < 0 ? line : line.mid(at + 2));
    }
    return out;
}

// The same date and time, without a time zone: moving it costs no look-up
// of the system's zone, and no daylight-saving change moves it.
QDateTime zoneless(const QDateTime& local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

class ScenarioPlayer::Pump final : public EventPump {
public:
    explicit Pump(ScenarioPlayer& player) : player_(player) {}

protected:
    void yielded() override { player_.atYield(); }

private:
    ScenarioPlayer& player_;
};

ScenarioPlayer::ScenarioPlayer(const Scenario& scenario, Dialogs& dialogs)
    : scenario_(scenario),
      clock_(zoneless(scenario.startTime())),
      timers_(clock_),
      pump_(std::make_unique<Pump>(*this)),
      session_(Services{port_, clock_, *pump_, timers_, sounds_, dialogs})
{
    session_.controller().setView(&logWatch_);
}

ScenarioPlayer::~ScenarioPlayer() = default;

ScenarioOutcome ScenarioPlayer::play(const std::function<int(Session&)>& run)
{
    outcome_.exitCode = run(session_);
    outcome_.simulatedMs = clock_.monotonicMs();
    // The run ended before the scenario did: what it never reached fails.
    outcome_.endedByItself = !stopped_;
    const QString ended = QStringLiteral("the run had ended at %1 s").arg(secondsText(clock_.monotonicMs()));
    for (const Watch& w : watches_)
        fail(*w.step, w.deadlineMs, QStringLiteral("expected %1 within %2 s, but %3")
                                        .arg(w.step->expect.describe(), secondsText(*w.step->withinMs), ended));
    for (; next_ < scenario_.steps.size(); ++next_) {
        const ScenarioStep& step = scenario_.steps[next_];
        if (step.kind == ScenarioStep::Kind::Expect)
            fail(step, step.atMs, QStringLiteral("expected %1, but %2").arg(step.expect.describe(), ended));
    }
    return outcome_;
}

void ScenarioPlayer::atYield()
{
    if (++yields_ % YieldsPerMs == 0) {
        clock_.advance(1);
        clockMoved_ = true;
    }
    if (clockMoved_)
        reachNow();
    if (!watches_.empty())
        checkWatches();
    if (session_.controller().completedScans() != scansSeen_) {
        scansSeen_ = session_.controller().completedScans();
        scanEnded();
    }
    if (finished() && !stopped_) {
        stopped_ = true;
        session_.controller().stop();
    }
}

bool ScenarioPlayer::reachNow()
{
    // A timer comes due and a step's time comes only as the clock moves.
    clockMoved_ = false;
    const std::int64_t now = clock_.monotonicMs();
    bool changed = false;
    if (const auto due = timers_.nextDueMs(); due && *due <= now) {
        // A tick that changes nothing a scan reads (the scan meter's) does
        // not keep the clock from jumping.
        const ScanState before = scanState();
        timers_.fireDue();
        changed = !(scanState() == before);
    }
    while (next_ < scenario_.steps.size() && scenario_.steps[next_].atMs <= now) {
        perform(scenario_.steps[next_++]);
        changed = true;
    }
    disturbed_ = disturbed_ || changed;
    return changed;
}

void ScenarioPlayer::perform(const ScenarioStep& step)
{
    switch (step.kind) {
    case ScenarioStep::Kind::Pins:
        for (const auto& [pin, high] : step.pins)
            port_.setPin(pin, high);
        disturbed_ = true;
        return;
    case ScenarioStep::Kind::Clock:
        clock_.setNow(zoneless(QDateTime(step.clockDate.value_or(clock_.now().date()), step.clockTime)));
        disturbed_ = true;
        return;
    case ScenarioStep::Kind::Expect:
        if (step.withinMs) {
            watches_.push_back({&step, step.atMs + *step.withinMs});
            return;
        }
        if (const QString saw = unmet(step.expect); !saw.isEmpty())
            fail(step, step.atMs, QStringLiteral("expected %1, saw %2").arg(step.expect.describe(), saw));
        else
            ++outcome_.passed;
        return;
    }
}

void ScenarioPlayer::checkWatches()
{
    const std::int64_t now = clock_.monotonicMs();
    std::erase_if(watches_, [&](const Watch& w) {
        const QString saw = unmet(w.step->expect);
        if (saw.isEmpty()) {
            ++outcome_.passed;
            return true;
        }
        if (now < w.deadlineMs)
            return false;
        fail(*w.step, w.deadlineMs, QStringLiteral("expected %1 within %2 s, saw %3")
                                        .arg(w.step->expect.describe(), secondsText(*w.step->withinMs), saw));
        return true;
    });
}

QString ScenarioPlayer::unmet(const Expectation& e) const
{
    using Kind = Expectation::Kind;
    const Controller& c = session_.controller();
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    switch (e.kind) {
    case Kind::Data:
        return port_.data() == e.data ? QString() : dataBits(port_.data());
    case Kind::Out: {
        const bool on = (port_.data() >> (e.number - 1)) & 1u;
        return on == e.on ? QString() : QStringLiteral("%1 (data %2)").arg(onOff(on), dataBits(port_.data()));
    }
    case Kind::Input: {
        const PointKind kind = pointKind(e.number);
        bool on = false;
        switch (kind.read) {
        case PointRead::RealInput:
            on = (decodeInputs(port_.status(), c.setup().inputsActiveHigh) >> (e.number - 1)) & 1u;
            break;
        case PointRead::OutputValue:
            on = c.state().outputValues[kind.index];
            break;
        case PointRead::TimerDone:
            on = c.timers().done(kind.index);
            break;
        case PointRead::CounterDone:
            on = c.counters().done(kind.index);
            break;
        case PointRead::DateEvent:
            on = c.dateFlag(kind.index);
            break;
        case PointRead::DailyEvent:
            on = c.dailyFlag(kind.index);
            break;
        case PointRead::Flasher:
            on = c.flasherOn();
            break;
        }
        return on == e.on ? QString() : onOff(on);
    }
    case Kind::Count: {
        const std::int64_t value = c.counters().value(pointKind(e.number).index);
        return value == e.count ? QString() : QString::number(value);
    }
    case Kind::Log: {
        const QStringList log = logTexts(c.log());
        if (log.contains(e.text))
            return {};
        if (log.isEmpty())
            return QStringLiteral("an empty log");
        return QStringLiteral("the log ending: %1").arg(log.mid(std::max<qsizetype>(0, log.size() - ShownLogLines)).join(QStringLiteral(" | ")));
    }
    case Kind::Sounds:
        return sounds_.played.size() == e.count ? QString() : QString::number(sounds_.played.size());
    }
    return {};
}

void ScenarioPlayer::fail(const ScenarioStep& step, std::int64_t atMs, const QString& text)
{
    outcome_.failures.push_back({step.line, QStringLiteral("at %1 s %2").arg(secondsText(atMs), text)});
}

ScenarioPlayer::ScanState ScenarioPlayer::scanState() const
{
    const Controller& c = session_.controller();
    ScanState state;
    state.bytes = {port_.data(), port_.status(), c.setup().outputByte, c.state().inputBits};
    std::size_t i = 0;
    const auto flag = [&](bool on) { state.flags[i++] = on; };
    for (std::size_t n = 6; n < c.state().outputValues.size(); ++n)
        flag(c.state().outputValues[n]);
    for (int k = 1; k <= TimerBank::Count; ++k) {
        flag(c.timers().running(k));
        flag(c.timers().done(k));
    }
    for (int k = 1; k <= CounterBank::Count; ++k) {
        state.counts[static_cast<std::size_t>(k - 1)] = c.counters().value(k);
        flag(c.counters().done(k));
        flag(c.counters().countOutputOn(k));
        flag(c.counters().resetOutputOn(k));
    }
    for (int k = 1; k <= pointCount(points::Messages); ++k)
        flag(c.messageLogged(k));
    flag(c.soundPlayed());
    for (int n = 1; n <= EventSchedule::Count; ++n) {
        flag(c.dateFlag(n));
        flag(c.dailyFlag(n));
    }
    flag(c.flasherOn());
    state.logWrites = logWatch_.writes;
    state.sounds = sounds_.played.size();
    return state;
}

void ScenarioPlayer::scanEnded()
{
    const ScanState now = scanState();
    // A whole scan that began and ended in the same state, with nothing from
    // outside meanwhile, would repeat itself until something comes.
    const bool steady = !disturbed_ && now == lastState_;
    lastState_ = now;
    disturbed_ = false;
    if (steady && !stopped_)
        jumpToNextMoment();
}

void ScenarioPlayer::jumpToNextMoment()
{
    for (;;) {
        const std::int64_t now = clock_.monotonicMs();
        // The calendar's next moment is on the local clock: the simulated
        // one moves both clocks together. Without one (the clock has passed
        // it, or no evaluation step has read the calendar yet) a flag may
        // change now.
        const auto calendar = session_.schedule().nextPossibleChange();
        if (!calendar)
            return;
        std::int64_t target = std::min(now + MaxJumpMs, now + (*calendar - clock_.localMs()));
        if (next_ < scenario_.steps.size())
            target = std::min(target, scenario_.steps[next_].atMs);
        for (const Watch& w : watches_)
            target = std::min(target, w.deadlineMs);
        const std::int64_t untilTimers = target;
        if (const auto due = timers_.nextDueMs())
            target = std::min(target, *due);
        if (target <= now)
            return;
        // At the moment itself, as a tick comes when its timer is due.
        clock_.advance(target - now);
        // Ticks that changed nothing leave the scan as steady as it was:
        // on to the next moment without scanning.
        if (reachNow() || target == untilTimers)
            return;
    }
}

} // namespace zendrell
