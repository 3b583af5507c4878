#include "controller.h"

#include "base/conversion_error.h"
#include "base/number_text.h"
#include "base/text_elide.h"
#include "point_map.h"
#include "rule_steps.h"

#include <QLocale>
#include <algorithm>

namespace zendrell {

// The point families are as many as the point map's ranges say.
static_assert(TimerBank::Count == pointCount(points::Timers));
static_assert(CounterBank::Count == pointCount(points::Counters));
static_assert(EventSchedule::Count == pointCount(points::DateEvents));
static_assert(EventSchedule::Count == pointCount(points::DailyEvents));

Controller::Controller(Services services, SetupModel& setup, EventSchedule& schedule)
    : services_(services),
      setup_(setup),
      schedule_(schedule),
      timers_(services.timers, setup.timerPresets, [this](int k) { view_->timerAnimationChanged(k); }),
      flasher_(services.timers),
      scanMeter_(services.clock, services.timers, [this] { view_->scanMeterChanged(); })
{
    log_.onLineChanged = [this](int i) { view_->logLineChanged(i); };
    log_.onCleared = [this] { view_->logCleared(); };
}

Controller::~Controller() = default;

QString Controller::timeStamp() const
{
    const QDateTime now = services_.clock.now();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
}

void Controller::writeStamped(const QString& text, int wrapLimit)
{
    log_.write(stamped(text), wrapLimit);
}

void Controller::writeNotice(const QString& text)
{
    log_.note(stamped(text));
}

void Controller::setTrace(TraceRecorder* trace)
{
    trace_ = trace;
    timers_.setTrace(trace);
    counters_.setTrace(trace);
    flasher_.setTrace(trace);
    schedule_.setTrace(trace);
    if (trace) {
        // What the points hold now is where the trace starts.
        trace->inputs(state_.inputBits);
        trace->outputs(setup_.outputByte);
        for (int n = points::Latches.first; n <= points::Latches.last; ++n)
            trace->set(traceSignalId(TraceKind::Latch, n), state_.outputValues[static_cast<std::size_t>(n)]);
        trace->clear();
    }
}

void Controller::setControls(const ControlsState& c)
{
    controls_ = c;
    view_->controlsChanged();
}

void Controller::clear()
{
    setup_.outputByte = 0;
    showAndCommitOutputs(0);
    state_.lineDone = true;
    for (int n = points::KeptOutputs.first; n <= points::KeptOutputs.last; ++n)
        state_.outputValues[static_cast<std::size_t>(n)] = false;
    if (trace_) {
        for (int n = points::Latches.first; n <= points::Latches.last; ++n)
            trace_->set(traceSignalId(TraceKind::Latch, n), 0);
    }
    timers_.clear();
    counters_.clear();
}

void Controller::haltForClosing()
{
    state_.stopRequested = true;
    ++stopCount_;
    state_.lineDone = true;
    services_.pump.wake(); // a cycle's sleep ends at once
}

void Controller::stop()
{
    state_.lineDone = true;
    timers_.freeze();
    flasher_.enable(false);
    scanMeter_.stop();
    state_.stopRequested = true;
    services_.pump.wake();
    ++stopCount_;
    ControlsState c = controls_;
    c.menusEnabled = true;
    c.runAnimating = false;
    c.stopEnabled = false;
    c.runEnabled = true;
    c.codeReadOnly = false;
    setControls(c);
    writeStamped(QStringLiteral("Stopped"), EventLog::DefaultLimit);
}

void Controller::presetLeft(Field& field)
{
    try {
        if (field.text().isEmpty())
            field.set(QStringLiteral("0"));
        if (toIntegerOrThrow(field.text()) > 65535)
            field.set(QStringLiteral("65535"));
    } catch (const ConversionError& e) {
        services_.dialogs.showZendrellError(e.report());
    }
}

void Controller::programError(const QString& text)
{
    services_.dialogs.showMessage(BoxIcon::Error, QStringLiteral("Error"), text, BoxPlacement::ProgramError);
}

void Controller::run()
{
    try {
        runScanCycle();
    } catch (const ConversionError& e) {
        // The run is abandoned where it stood; the stop procedure says so, so
        // that the window never looks running while nothing runs.
        stop();
        services_.dialogs.showZendrellError(e.report());
    }
}

void Controller::runScanCycle()
{
    flasher_.enable(true);
    clear();
    ControlsState c = controls_;
    c.stopEnabled = true;
    c.runEnabled = false;
    c.runAnimating = true;
    c.menusEnabled = false;
    c.codeReadOnly = true;
    setControls(c);
    state_.stopRequested = false;
    for (SwitchOnEdge& e : messageEdges_)
        e.reset();
    schedule_.clearFlags();
    flasher_.switchOff();
    counters_.loadPresets(setup_.counterPresets);
    flasher_.setPeriod(toIntegerOrThrow(setup_.flash.text()));
    setup_.outputByte = 0;

    auto endBeforeStart = [this](const QString& text, BoxIcon icon, const QString& title) {
        // The stop procedure puts every control back.
        stop();
        services_.dialogs.showMessage(icon, title, text, BoxPlacement::ProgramError);
    };
    if (program()->lines.size() > static_cast<std::size_t>(MaxProgramLines)) {
        endBeforeStart(QStringLiteral("Program cannot have more than 100 lines."), BoxIcon::Error, QStringLiteral("Error"));
        return;
    }
    setup_.code.set(lowerAscii(setup_.code.text()));
    if (program()->lines.empty()) {
        endBeforeStart(QStringLiteral("There is no Program to run."), BoxIcon::Information, QStringLiteral("Information"));
        return;
    }
    writeStamped(QStringLiteral("Started"), EventLog::StartedLimit);
    // A new run has driven nothing yet.
    for (ReplayLine& line : program()->replayLines)
        line.driven = 0;

    // A run started inside a stopped one (Run pressed in one of its yields)
    // is the innermost cycle until it ends; the outer one then finds itself
    // halted.
    struct InnermostCycle {
        Controller& c;
        const std::uint64_t outerStart = c.cycleStopsAtStart_;
        const bool outerActive = c.cycleActive_;
        explicit InnermostCycle(Controller& controller) : c(controller)
        {
            c.cycleStopsAtStart_ = c.stopCount_;
            c.cycleActive_ = true;
        }
        ~InnermostCycle()
        {
            c.cycleStopsAtStart_ = outerStart;
            c.cycleActive_ = outerActive;
        }
    } cycle(*this);

    const std::uint64_t stopsAtStart = stopCount_;
    scanMeter_.setShowOverruns(cycleNs_ > 0);
    scanMeter_.start();
    std::int64_t cycleStart = cycleNs_ > 0 ? services_.clock.monotonicNs() : 0;
    while (!state_.stopRequested) {
        // Once the stop procedure has run, the rest of the scan drives
        // nothing: an output switched off after Stop stays off.
        if (!scan() || scanHalted())
            return;
        services_.pump.yield();
        const std::int64_t scanEnd = scanMeter_.scanDone();
        // A cycle during which the stop procedure ran ends here, whatever has
        // happened to StopRequested since (a nested run clears it).
        if (scanHalted())
            return;
        if (cycleNs_ > 0 && !waitForNextCycle(cycleStart, scanEnd, stopsAtStart))
            return;
    }
}

bool Controller::waitForNextCycle(std::int64_t& cycleStart, std::int64_t scanEnd, std::uint64_t stopsAtStart)
{
    if (scanMeter_.measuredScanNs() > cycleNs_)
        scanMeter_.countOverrun();
    cycleStart += cycleNs_;
    const std::int64_t plannedStart = cycleStart;
    if (cycleStart <= scanEnd) {
        // Behind: the next scan starts now, and the cycles count from it.
        cycleStart = scanEnd;
    } else {
        for (;;) {
            if (state_.stopRequested || stopCount_ != stopsAtStart)
                break;
            const std::int64_t now = services_.clock.monotonicNs();
            if (now >= cycleStart)
                break;
            services_.pump.sleepFor(cycleStart - now);
        }
        if (stopCount_ != stopsAtStart)
            return false;
    }
    scanMeter_.scanStarting(plannedStart);
    return true;
}

std::shared_ptr<Controller::CompiledProgram> Controller::program()
{
    // The code cannot change during a run, except through a nested run after
    // a stop; the revision tells.
    if (!program_ || program_->revision != setup_.code.revision()) {
        auto p = std::make_shared<CompiledProgram>();
        p->revision = setup_.code.revision();
        const QStringList lines = codeLines(setup_.code.text());
        p->lines.reserve(static_cast<std::size_t>(lines.size()));
        p->replayLines.reserve(static_cast<std::size_t>(lines.size()));
        for (const QString& text : lines) {
            CompiledLine line;
            line.text = text;
            line.kind = lineKind(text);
            // A comment makes one yield, a short line two; a rule, once split
            // and recorded, its own count.
            ReplayLine replay;
            replay.isRule = line.kind == LineKind::Rule;
            if (line.kind == LineKind::Comment)
                replay.yields = 1;
            else if (line.kind == LineKind::Short)
                replay.yields = 2;
            p->lines.push_back(std::move(line));
            p->replayLines.push_back(replay);
        }
        program_ = std::move(p);
    }
    return program_;
}

bool Controller::scan()
{
    // Holding the program keeps its lines alive should a nested run replace it.
    std::shared_ptr<CompiledProgram> prog = program();
    const std::size_t count = prog->lines.size();
    EventPump& pump = services_.pump;
    // No handler has run since the scan last found itself running and its
    // program current: neither can have changed, as only a handler (or the
    // scan's own stop, after which it returns) changes them.
    bool unchanged = false;
    // A halted scan makes no yield more: the check follows every yield.
    for (std::size_t i = 0; i < count; ++i) {
        if (unchanged) [[likely]] {
            // Lines whose every yield passes without a call: they are
            // counted and passed on at once. Their accesses and steps count
            // as made at one moment (see replay()).
            std::vector<ReplayLine>& lines = prog->replayLines;
            const std::size_t end = std::min(count, lines.size());
            if (i < end && pump.yieldsBeforeCall() > lines[i].yields)
                i = replayLines(*prog, i, end);
            if (i == count)
                break;
        }
        unchanged = false;
        if (scanHalted())
            return true; // halted in the yield that ended the line before
        pump.yield();
        if (scanHalted())
            return true;
        // Copying the pointer costs two atomic operations: only when the
        // program may have changed.
        if (prog != program_ || prog->revision != setup_.code.revision())
            prog = program();
        if (i >= prog->lines.size()) {
            unchanged = true;
            continue; // the code was shortened under a stopped scan
        }
        CompiledLine& line = prog->lines[i];
        ReplayLine& fast = prog->replayLines[i];
        if (line.kind == LineKind::Comment) {
            unchanged = true;
            continue;
        }
        if (line.kind == LineKind::Rule) {
            if (line.split) {
                if (fast.yields != NotReplayed && pump.yieldsBeforeCall() > fast.yields - 2) [[likely]] {
                    // No handler runs before the line's last yield: the
                    // yields up to it are counted and passed on at once, and
                    // the stop procedure cannot run in them.
                    replayLine(*prog, fast, fast.splitSteps);
                    unchanged = pump.yieldsBeforeCall() > 1;
                    pump.yield();
                    continue;
                }
                // The tokens are kept from the first split; the yields of the
                // splitting steps still happen, so handlers run where they did.
                for (std::uint32_t s = 0; s < fast.splitSteps; ++s) {
                    pump.yield();
                    if (scanHalted())
                        return true;
                }
            } else {
                SplitResult split = splitRule(line.text, [this] {
                    services_.pump.yield();
                    return !scanHalted();
                });
                if (split.abandoned || scanHalted())
                    return true;
                if (split.badToken) {
                    stop();
                    // A line of megabytes is shown cut, so the log and the box stay readable.
                    log_.put(QStringLiteral("Error: ") + elideForDisplay(*split.badToken));
                    programError(QStringLiteral("Error in Line %1\r\n%2").arg(i + 1).arg(elideForDisplay(line.text)));
                    log_.raise(-1);
                    if (lineErrorHandler_)
                        lineErrorHandler_(static_cast<int>(i) + 1);
                    return false;
                }
                if (!line.split) {
                    line.tokens = std::move(split.tokens);
                    line.recorded = recordRule(line.tokens);
                    bindReplay(*prog, i);
                    line.split = true;
                }
            }
            if (scanHalted())
                return true;
            evaluate(line, fast.driven);
            if (scanHalted())
                return true;
            // Handlers may have run in the rule's yields: the line's end
            // leaves the next line to look again.
            pump.yield();
            continue;
        }
        unchanged = pump.yieldsBeforeCall() > 1;
        pump.yield();
    }
    ++completedScans_;
    return true;
}

// The rule's steps on the live points.
struct Controller::LiveSteps {
    Controller& c;
    std::uint8_t& driven;

    using Value = bool;
    bool begin()
    {
        c.state_.lineDone = false;
        return true;
    }
    bool done() const { return c.state_.lineDone || c.scanHalted(); }
    void beginStep()
    {
        c.services_.pump.yield();
        if (c.scanHalted())
            return;
        ++c.steps_;
        c.schedule_.refresh();
    }
    void finish() { c.state_.lineDone = true; }
    bool andInput(bool v, const Token& t, std::size_t) { return v ? c.get(t) : false; }
    bool andNotInput(bool v, const Token& t, std::size_t) { return v ? !c.get(t) : false; }
    bool orInput(bool v, const Token& t, std::size_t) { return v ? true : c.get(t); }
    bool orNotInput(bool v, const Token& t, std::size_t) { return v ? true : !c.get(t); }
    void drive(const Token& t, std::size_t, bool v)
    {
        driven = v ? 2 : 1;
        c.setOutput(t, v);
    }
    void notBeforeOut(std::size_t) { finish(); }
    void stuck(std::size_t) { finish(); }
};

void Controller::evaluate(CompiledLine& line, std::uint8_t& driven)
{
    // Latches written from outside in the rule's yields wait for its end.
    struct RuleUnderWay {
        Controller& c;
        const bool outer = c.ruleUnderWay_;
        explicit RuleUnderWay(Controller& controller) : c(controller) { c.ruleUnderWay_ = true; }
        ~RuleUnderWay()
        {
            c.ruleUnderWay_ = outer;
            if (!outer && c.pendingLatches_ != 0)
                c.setPendingLatches();
        }
    } underWay(*this);
    LiveSteps steps{*this, driven};
    evaluateRule(line.tokens, steps);
}

std::optional<bool> Controller::lastDriven(std::size_t line) const
{
    if (!program_ || program_->revision != setup_.code.revision() || line >= program_->lines.size())
        return std::nullopt;
    const std::uint8_t d = program_->replayLines[line].driven;
    if (d == 0)
        return std::nullopt;
    return d == 2;
}

} // namespace zendrell
