// Get and SetOutput: the only way a rule reads an input or drives an output.
#include "base/input_pins.h"
#include "controller.h"

#include <QFileInfo>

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

[[gnu::always_inline]] inline bool Controller::readRealInput(const Token& t)
{
    const std::uint8_t status = services_.port.portIn(static_cast<std::uint16_t>(state_.portAddress + 1));
    state_.inputBits = decodeInputs(status, setup_.inputsActiveHigh);
    if (trace_) [[unlikely]]
        trace_->inputs(state_.inputBits);
    // Only a one-character number text reads a real input ("01", "+1" and
    // "41" read false and leave the lamps alone).
    if (t.inputMask < 0)
        return false;
    showInputLamps(state_.inputBits);
    return (state_.inputBits & t.inputMask) != 0;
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
    if (pointKind(n).drive == PointDrive::Latch) {
        state_.outputValues[static_cast<std::size_t>(n)] = on;
        if (trace_)
            trace_->set(traceSignalId(TraceKind::Latch, n), on);
    }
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
    const PointKind& p = t.point;
    // The points whose value is what the rule drives; the output byte, the
    // timers and the counters are traced where they change.
    if (trace_) [[unlikely]] {
        if (t.number >= 0 && t.number < static_cast<std::int32_t>(DrivenTraceSignal.size()))
            if (const int s = DrivenTraceSignal[static_cast<std::size_t>(t.number)]; s >= 0)
                trace_->set(s, value);
    }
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
    const auto bit = static_cast<std::uint8_t>(1u << (n - 1));
    std::uint8_t& byte = setup_.outputByte;
    byte = value ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    showAndCommitOutputs(byte);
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

void Controller::replay(CompiledLine& line)
{
    // As LiveSteps, without what cannot happen when no handler runs: the
    // scan is not halted, and every point converts. The yields made are
    // passed on however the rule ends (a calendar text that does not read
    // throws).
    const RecordedRule& rule = line.recorded;
    std::uint32_t yields = 0;
    try {
        state_.lineDone = false;
        bool v = true;
        for (const RecordedRule::Action& a : rule.actions) {
            switch (a.op) {
            case RecordedRule::Op::Step:
                ++yields;
                ++steps_;
                schedule_.refresh();
                break;
            case RecordedRule::Op::Read:
                // "v and N" reads N while v is on, "v or N" while it is off;
                // otherwise v stays.
                if (v == a.readWhen) {
                    ++yields;
                    v = readPoint(*a.token) != a.negate;
                }
                break;
            case RecordedRule::Op::Drive:
                ++yields;
                line.driven = v ? 2 : 1;
                drivePoint(*a.token, v);
                break;
            }
        }
    } catch (...) {
        services_.pump.passed(yields);
        throw;
    }
    services_.pump.passed(yields);
    state_.lineDone = true;
}

} // namespace zendrell
