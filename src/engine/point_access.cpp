// Get and SetOutput: the only way a rule reads an input or drives an output;
// the replay of recorded rules; the output byte on the lamps and the port.
#include "base/input_pins.h"
#include "controller.h"
#include "point_map.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>

namespace zendrell {

bool Controller::get(const Token& t)
{
    // Stopped, now or in the yield: the rest of the scan reads and reports
    // nothing.
    if (scanHalted())
        return false;
    services_.pump.yield();
    if (scanHalted())
        return false;
    if (!t.converts) {
        stop();
        programError(QStringLiteral("Error: input number is missing or incorrect."));
        return false;
    }
    return readPoint(t);
}

// Inline in the two readers: the replay's reads are most of a scan.
[[gnu::always_inline]] inline bool Controller::readPoint(const Token& t)
{
    const PointKind& p = t.point;
    switch (p.read) {
    case PointRead::Flasher:
        return flasher_.on();
    case PointRead::OutputValue:
        return state_.outputValues[p.index];
    case PointRead::TimerDone:
        return timers_.done(p.index);
    case PointRead::CounterDone:
        return counters_.done(p.index);
    case PointRead::DateEvent:
        return schedule_.dateFlag(p.index);
    case PointRead::DailyEvent:
        return schedule_.dailyFlag(p.index);
    case PointRead::RealInput:
        break;
    }
    return readRealInput(t);
}

[[gnu::always_inline]] inline bool Controller::readInputBit(ReadPort port, std::uint8_t mask, bool shown)
{
    const std::uint8_t status = port.io.portIn(port.statusAddress);
    state_.inputBits = decodeInputs(status, port.activeHigh);
    if (trace_) [[unlikely]]
        trace_->inputs(state_.inputBits);
    if (!shown)
        return false;
    if (state_.inputBits != inputLamps_) [[unlikely]]
        showInputLamps(state_.inputBits);
    return (state_.inputBits & mask) != 0;
}

[[gnu::always_inline]] inline bool Controller::readRealInput(const Token& t)
{
    // Only a one-character number text reads a real input ("01", "+1" and
    // "41" read false and leave the lamps alone).
    return readInputBit(readPort(), static_cast<std::uint8_t>(t.inputMask < 0 ? 0 : t.inputMask), t.inputMask >= 0);
}

std::optional<std::uint8_t> Controller::readInputsNow()
{
    if (!state_.portSelected)
        return std::nullopt;
    return decodeInputs(services_.port.portIn(static_cast<std::uint16_t>(state_.portAddress + 1)),
                        setup_.inputsActiveHigh);
}

void Controller::driveLatch(int n, bool on)
{
    if (pointKind(n).drive != PointDrive::Latch)
        return;
    // A rule under way has read its points already: a write from outside
    // lands once it has driven, as if between two lines, so that a rule
    // that holds its latch on cannot undo a write made while it ran.
    if (ruleUnderWay_) {
        const auto bit = static_cast<std::uint16_t>(1u << n);
        pendingLatches_ |= bit;
        pendingLatchValues_ = on ? static_cast<std::uint16_t>(pendingLatchValues_ | bit)
                                 : static_cast<std::uint16_t>(pendingLatchValues_ & ~bit);
        return;
    }
    setLatch(n, on);
}

void Controller::setLatch(int n, bool on)
{
    state_.outputValues[static_cast<std::size_t>(n)] = on;
    if (trace_)
        trace_->set(traceSignalId(TraceKind::Latch, n), on);
}

void Controller::setPendingLatches()
{
    const std::uint16_t pending = pendingLatches_;
    pendingLatches_ = 0;
    for (int n = points::Latches.first; n <= points::Latches.last; ++n)
        if (pending & (1u << n))
            setLatch(n, (pendingLatchValues_ & (1u << n)) != 0);
}

void Controller::setOutput(const Token& t, bool value)
{
    // Stopped, now or in the yield: nothing is driven after "Stopped".
    if (scanHalted())
        return;
    services_.pump.yield();
    if (scanHalted())
        return;
    if (!t.converts) {
        stop();
        programError(QStringLiteral("Error: output number is missing or incorrect."));
        return;
    }
    drivePoint(t, value);
}

[[gnu::always_inline]] inline void Controller::drivePoint(const Token& t, bool value)
{
    // The points whose value is what the rule drives; the output byte, the
    // timers and the counters are traced where they change.
    if (trace_) [[unlikely]] {
        if (t.number >= 0 && t.number < static_cast<std::int32_t>(DrivenTraceSignal.size()))
            if (const int s = DrivenTraceSignal[static_cast<std::size_t>(t.number)]; s >= 0)
                trace_->set(s, value);
    }
    applyDrive(t, value);
}

void Controller::applyDrive(const Token& t, bool value)
{
    const PointKind& p = t.point;
    switch (p.drive) {
    case PointDrive::Nothing:
        return;
    case PointDrive::Latch:
        state_.outputValues[p.index] = value;
        return;
    case PointDrive::Timer:
        return timers_.drive(p.index, value);
    case PointDrive::Counter:
        return counters_.count(p.index, value);
    case PointDrive::CounterReset:
        return counters_.driveReset(p.index, value);
    case PointDrive::Message:
        return logMessage(p.index, value);
    case PointDrive::Sound:
        return playSound(value);
    case PointDrive::EchoedOutput:
        state_.outputValues[p.index] = value;
        return driveRealOutput(p.index, value);
    case PointDrive::RealOutput:
        return driveRealOutput(p.index, value);
    }
}

void Controller::driveRealOutput(int n, bool value)
{
    driveOutputBit(static_cast<std::uint8_t>(1u << (n - 1)), value);
}

void Controller::logMessage(int k, bool value)
{
    SwitchOnEdge& edge = messageEdges_[static_cast<std::size_t>(k)];
    if (!edge.drive(value))
        return;
    log_.put(stamped(setup_.messages[static_cast<std::size_t>(k)].text()));
    edge.markActed();
    log_.raise(EventLog::DefaultLimit);
}

void Controller::playSound(bool value)
{
    if (!soundEdge_.drive(value))
        return;
    // The whole path goes to the player, however long it is.
    const QString path = setup_.soundPath;
    const QFileInfo info(path);
    const bool exists = !path.isEmpty() && info.isFile();
    log_.put(stamped(exists ? info.fileName() : QStringLiteral("Wave File Played")));
    services_.sound.playSync(path);
    soundEdge_.markActed();
    log_.raise(EventLog::DefaultLimit);
}

void Controller::soundFileBrowsed(const QString& chosen)
{
    if (!chosen.isEmpty())
        setup_.soundFile.set(chosen);
    // Confirmed or cancelled, what the field holds now is the sound.
    setup_.soundPath = setup_.soundFile.text();
}

void Controller::testPlay()
{
    services_.sound.playAsync(setup_.soundPath);
}

void Controller::bindReplay(CompiledProgram& program, std::size_t i)
{
    const CompiledLine& source = program.lines[i];
    const RecordedRule& rule = source.recorded;
    ReplayLine& line = program.replayLines[i];
    const std::uint64_t splitSteps = static_cast<std::uint64_t>(source.text.count(u' ')) + 1;
    line.splitSteps = static_cast<std::uint32_t>(std::min<std::uint64_t>(splitSteps, NotReplayed));
    line.yields = NotReplayed;
    line.readsCalendar = false;
    line.firstAction = static_cast<std::uint32_t>(program.actions.size());
    line.actions = 0;
    line.trailingSteps = 0;
    const std::uint64_t yields = 1 + splitSteps + static_cast<std::uint64_t>(rule.steps + rule.accesses) + 1;
    // A rule drives once, at its end (what the replay's end relies on).
    const auto drives = std::count_if(rule.actions.begin(), rule.actions.end(),
                                      [](const RecordedRule::Action& a) { return a.op == RecordedRule::Op::Drive; });
    const bool drivesLast = drives == 0 || (drives == 1 && rule.actions.back().op == RecordedRule::Op::Drive
                                            && rule.trailingSteps == 0);
    if (!rule.replayable || !drivesLast || rule.trailingSteps > 255 || rule.steps > UINT16_MAX
        || rule.actions.size() > UINT16_MAX || yields >= NotReplayed)
        return;
    for (const RecordedRule::Action& a : rule.actions) {
        const Token& t = *a.token;
        const PointKind& p = t.point;
        ReplayAction b;
        b.steps = a.steps;
        b.readWhen = a.readWhen;
        b.negate = a.negate;
        b.token = &t;
        if (a.op == RecordedRule::Op::Read) {
            if (p.read == PointRead::RealInput) {
                b.kind = t.inputMask < 0 ? ReplayAction::ReadInputUnshown : ReplayAction::ReadInput;
                b.bit = static_cast<std::uint8_t>(t.inputMask < 0 ? 0 : t.inputMask);
            } else if (p.read == PointRead::OutputValue) {
                b.kind = ReplayAction::ReadValue;
                b.value = &state_.outputValues[p.index];
            } else {
                b.kind = ReplayAction::ReadPoint;
                line.readsCalendar = line.readsCalendar || p.read == PointRead::DateEvent || p.read == PointRead::DailyEvent;
            }
        } else {
            if (t.number >= 0 && t.number < static_cast<std::int32_t>(DrivenTraceSignal.size()))
                b.traceSignal = DrivenTraceSignal[static_cast<std::size_t>(t.number)];
            switch (p.drive) {
            case PointDrive::Nothing:
                b.kind = ReplayAction::DriveNothing;
                break;
            case PointDrive::RealOutput:
                b.kind = ReplayAction::DriveOutput;
                b.bit = static_cast<std::uint8_t>(1u << (p.index - 1));
                break;
            case PointDrive::EchoedOutput:
                b.kind = ReplayAction::DriveEchoedOutput;
                b.bit = static_cast<std::uint8_t>(1u << (p.index - 1));
                b.value = &state_.outputValues[p.index];
                break;
            case PointDrive::Latch:
                b.kind = ReplayAction::DriveValue;
                b.value = &state_.outputValues[p.index];
                break;
            default:
                b.kind = ReplayAction::DrivePoint;
                break;
            }
        }
        program.actions.push_back(b);
    }
    line.actions = static_cast<std::uint16_t>(rule.actions.size());
    line.trailingSteps = static_cast<std::uint8_t>(rule.trailingSteps);
    line.steps = static_cast<std::uint16_t>(rule.steps);
    line.yields = static_cast<std::uint32_t>(yields);
}

void Controller::takeSteps(int steps, std::uint32_t& yields)
{
    for (int s = 0; s < steps; ++s) {
        ++yields;
        ++steps_;
        schedule_.refresh();
    }
}

void Controller::traceDriven(int signal, bool value)
{
    trace_->set(signal, value);
}

std::size_t Controller::replayLines(CompiledProgram& program, std::size_t i, std::size_t end)
{
    EventPump& pump = services_.pump;
    std::vector<ReplayLine>& lines = program.replayLines;
    // The lines' accesses and steps count as made at one moment (see replay()).
    const std::uint64_t start = Clock::ticks();
    const Clock::HeldTicks held(start);
    const bool eachStepLooks = stepsLookAt(start);
    const ReadPort port = readPort();
    do {
        ReplayLine& line = lines[i];
        if (line.isRule) {
            replay(program, line, 1 + line.splitSteps, eachStepLooks, port);
            pump.passed(1);
        } else {
            pump.passed(line.yields);
        }
        ++i;
    } while (i < end && pump.yieldsBeforeCall() > lines[i].yields);
    return i;
}

void Controller::replayLine(const CompiledProgram& program, ReplayLine& line, std::uint32_t before)
{
    const std::uint64_t start = Clock::ticks();
    const Clock::HeldTicks held(start);
    replay(program, line, before, stepsLookAt(start), readPort());
}

[[gnu::always_inline]] inline void Controller::replay(const CompiledProgram& program, ReplayLine& line,
                                                      std::uint32_t before, bool eachStepLooks, ReadPort port)
{
    // As LiveSteps, without what cannot happen when no handler runs: the
    // scan is not halted, and every point converts. The yields made are
    // passed on however the rule ends (a calendar text or a preset that does
    // not read throws).
    //
    // The caller holds one tick reading (Clock::HeldTicks) for the rules it
    // replays between two calls of the pump: their accesses count as made
    // then, and their steps look at the calendar once, there. Where the
    // quiet span holds then, no step of a rule that reads no calendar event
    // could see a flag change, so none refreshes: the flags are brought up
    // to date at the next step that looks, before anything can read them,
    // as if the rules had run in less time than they took. The trace, which
    // times the flags' changes, has every step look, as do a rule that
    // reads an event and rules that start outside the span (a text that does
    // not read throws at its first step, as ever).
    if (eachStepLooks || line.readsCalendar) [[unlikely]]
        replayRule<true>(program, line, before, port);
    else
        replayRule<false>(program, line, before, port);
}

template <bool EachStepLooks>
[[gnu::always_inline]] inline void Controller::replayRule(const CompiledProgram& program, ReplayLine& line,
                                                          std::uint32_t before, ReadPort port)
{
    std::uint32_t yields = before;
    const ReplayAction* const first = program.actions.data() + line.firstAction;
    const ReplayAction* const last = first + line.actions;
    // Steps taken without a look cost no more than their count.
    if constexpr (!EachStepLooks)
        yields += line.steps;
    try {
        state_.lineDone = false;
        bool v = true;
        for (const ReplayAction* p = first; p != last; ++p) {
            const ReplayAction& a = *p;
            if constexpr (EachStepLooks)
                takeSteps(a.steps, yields);
            // "v and N" reads N while v is on, "v or N" while it is off;
            // otherwise v stays.
            const bool reads = v == a.readWhen;
            switch (a.kind) {
            case ReplayAction::ReadInput:
                if (reads) {
                    ++yields;
                    v = readInputBit(port, a.bit, true) != a.negate;
                }
                break;
            case ReplayAction::ReadInputUnshown:
                if (reads) {
                    ++yields;
                    v = readInputBit(port, 0, false) != a.negate;
                }
                break;
            case ReplayAction::ReadValue:
                if (reads) {
                    ++yields;
                    v = *a.value != a.negate;
                }
                break;
            case ReplayAction::ReadPoint:
                if (reads) {
                    ++yields;
                    v = readPoint(*a.token) != a.negate;
                }
                break;
            default:
                ++yields;
                line.driven = v ? 2 : 1;
                if (trace_ && a.traceSignal >= 0) [[unlikely]]
                    traceDriven(a.traceSignal, v);
                switch (a.kind) {
                case ReplayAction::DriveOutput:
                    driveOutputBit(a.bit, v);
                    break;
                case ReplayAction::DriveEchoedOutput:
                    *a.value = v;
                    driveOutputBit(a.bit, v);
                    break;
                case ReplayAction::DriveValue:
                    *a.value = v;
                    break;
                case ReplayAction::DriveNothing:
                    break;
                default:
                    applyDrive(*a.token, v);
                    break;
                }
                break;
            }
        }
        if constexpr (EachStepLooks)
            takeSteps(line.trailingSteps, yields);
    } catch (...) {
        // Only a drive throws (a timer's preset that does not read), and a
        // rule's drive is its last action: every step had begun.
        if constexpr (!EachStepLooks)
            steps_ += line.steps;
        services_.pump.passed(yields);
        throw;
    }
    if constexpr (!EachStepLooks)
        steps_ += line.steps;
    services_.pump.passed(yields);
    state_.lineDone = true;
}

namespace {

// The tester's texts of every byte, made once: a scan may commit a different
// byte at every step, and a shared text costs no formatting nor allocation.
struct ByteTexts {
    std::array<QString, 256> decimal, hex;
    ByteTexts()
    {
        for (int v = 0; v < 256; ++v) {
            decimal[static_cast<std::size_t>(v)] = QString::number(v);
            hex[static_cast<std::size_t>(v)] = QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
};

const ByteTexts& byteTexts()
{
    static const ByteTexts texts;
    return texts;
}

} // namespace

void Controller::showOutputLamps(std::uint8_t lamps)
{
    if (lamps == outputLamps_) [[likely]]
        return;
    outputLamps_ = lamps;
    view_->outputLampsChanged(lamps);
}

void Controller::showTesterOutputLamps(std::uint8_t lamps)
{
    if (lamps == testerOutputLamps_) [[likely]]
        return;
    testerOutputLamps_ = lamps;
    view_->testerOutputLampsChanged(lamps);
}

void Controller::showInputLamps(std::uint8_t lamps)
{
    if (lamps == inputLamps_) [[likely]]
        return;
    inputLamps_ = lamps;
    view_->inputLampsChanged(lamps);
}

[[gnu::always_inline]] inline void Controller::driveOutputBit(std::uint8_t bit, bool value)
{
    std::uint8_t& byte = setup_.outputByte;
    byte = value ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    showAndCommit(byte);
}

namespace {

// Byte k - 1 of entry v is bit k - 1 of v: the toggles of the byte's set bits
// flip with one exclusive or.
constexpr std::array<std::uint64_t, 256> BitsAsBytes = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned k = 0; k < 8; ++k)
            if (v & (1u << k))
                table[v] |= std::uint64_t{1} << (8 * k);
    return table;
}();

} // namespace

void Controller::showAndCommitOutputs(std::uint8_t value)
{
    showAndCommit(value);
}

void Controller::commitOutputByte(std::uint8_t value)
{
    commit(value);
}

[[gnu::always_inline]] inline void Controller::showAndCommit(std::uint8_t value)
{
    // Bit 0 is the byte's first point: the toggles of points 1-8 flip where
    // the byte has a bit set.
    static_assert(points::OutputByte.first == 1 && sizeof(bool) == 1);
    bool* const toggles = state_.testerToggles.data() + points::OutputByte.first;
    std::uint64_t flipped;
    std::memcpy(&flipped, toggles, sizeof flipped);
    flipped ^= BitsAsBytes[value];
    std::memcpy(toggles, &flipped, sizeof flipped);
    if (value != outputLamps_ || value != testerOutputLamps_) [[unlikely]] {
        showOutputLamps(value);
        showTesterOutputLamps(value);
    }
    commit(value);
}

[[gnu::always_inline]] inline void Controller::commit(std::uint8_t value)
{
    if (!setup_.outputsDisabled && state_.portSelected) [[likely]]
        services_.port.portOut(state_.portAddress, value);
    if (trace_) [[unlikely]]
        trace_->outputs(value);
    // Rewriting a field with its own text changes nothing; skip the text
    // work when neither the byte nor the fields moved since the last write.
    const bool shown = value == shownByte_ && testerDecimal_.revision() == shownDecimalRevision_
                       && testerHex_.revision() == shownHexRevision_;
    if (!shown) [[unlikely]]
        showInTester(value);
}

void Controller::showInTester(std::uint8_t value)
{
    const ByteTexts& texts = byteTexts();
    testerDecimal_.set(texts.decimal[value]);
    testerHex_.set(texts.hex[value]);
    shownByte_ = value;
    shownDecimalRevision_ = testerDecimal_.revision();
    shownHexRevision_ = testerHex_.revision();
}

} // namespace zendrell
