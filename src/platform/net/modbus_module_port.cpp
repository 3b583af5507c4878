/*
 * Runs one request at a time against the module, while in() and out() work on bytes kept in
 * memory. Link and timer callbacks move the port through its states: Waiting for the retry pause,
 * Connecting, Ready, and Asking while a request is out. Once the port is Ready, askNext() chooses
 * what to send, and the answer comes back through received() and answered(), which calls askNext()
 * again. A failed connection goes through lose(), and the retry timer leads from there back to
 * connectNow().
 */
#include "modbus_module_port.h"

#include "base/input_pins.h"

#include <algorithm>

namespace zendrell {

namespace {

constexpr int InputCount = 5;
constexpr int OutputCount = 8;

} // namespace

ModbusModulePort::ModbusModulePort(const ModbusModuleConfig& config, TimerService& timers,
                                   std::unique_ptr<ModbusModuleLink> link)
    : config_(config), link_(std::move(link))
{
    poll_ = timers.createTimer([this] { pollTick(); });
    answerWait_ = timers.createTimer([this] { timedOut(); });
    // Switched off before the attempt, so that one pause gives one attempt; lose() switches it on
    // again.
    retry_ = timers.createTimer([this] {
        retry_->setEnabled(false);
        connectNow();
    });
    link_->onConnected = [this] { connected(); };
    link_->onReceived = [this](const QByteArray& bytes) { received(bytes); };
    link_->onClosed = [this](const QString& why) { lose(why); };
    connectNow();
}

ModbusModulePort::~ModbusModulePort()
{
    // Whatever the last send meets is nobody's news now: the owner is going.
    healthChanged = nullptr;
    // send() below can report a lost connection from inside; with the callback still set, lose()
    // would start the retry timer while the port is being destroyed.
    link_->onConnected = nullptr;
    link_->onReceived = nullptr;
    link_->onClosed = nullptr;
    // A byte the module was not given yet (the Stop before the end, written
    // while a poll waited for its answer) goes now, beside that request: there
    // is no event loop to wait on any more.
    if ((state_ == State::Ready || state_ == State::Asking) && outputsToWrite()) {
        // The new number keeps this write apart from a request still unanswered. ask() is not
        // used, as no answer will be handled.
        ++transaction_;
        link_->send(modbusTcpFrame({transaction_, config_.unit, writeRequest()}));
    }
    link_->close();
}

std::uint8_t ModbusModulePort::in(int reg)
{
    switch (reg) {
    case StatusRegister:
        return statusFromInputBits(inputs_);
    case DataRegister:
        // The byte the caller last wrote, whether or not the module has it yet; 0 before the first
        // write.
        return wanted_;
    default:
        return control_;
    }
}

void ModbusModulePort::out(int reg, std::uint8_t value)
{
    // The control byte is only kept for in() to read back; nothing of it goes to the module.
    if (reg == ControlRegister) {
        control_ = value;
        return;
    }
    // A repeated byte is dropped, but the first one passes even when it is 0: wanted_ starts at 0,
    // and hasWanted_ tells the two apart.
    if (reg != DataRegister || (hasWanted_ && value == wanted_))
        return;
    wanted_ = value;
    hasWanted_ = true;
    // Does nothing unless the port is Ready. If 1, 3 and 7 are written while a poll is out, its
    // answer leads to a single write of 7.
    askNext();
}

QString ModbusModulePort::description() const
{
    return QStringLiteral("Modbus/TCP module %1, inputs %2, outputs %3")
        .arg(modbusModuleName(config_), modbusModuleInputsText(config_), modbusModuleOutputsText(config_));
}

void ModbusModulePort::connectNow()
{
    // Part of a frame left from the last connection would otherwise be joined to the first bytes
    // of this one.
    reader_ = ModbusFrameReader();
    state_ = State::Connecting;
    // A timeout of 300 ms still gives the connection 1000 ms; one of 2000 ms is used as it is.
    answerWait_->setInterval(std::max(config_.timeoutMs, MinConnectWaitMs));
    answerWait_->setEnabled(true);
    link_->open(config_.host, config_.port);
}

void ModbusModulePort::connected()
{
    if (state_ != State::Connecting)
        return;
    answerWait_->setEnabled(false);
    state_ = State::Ready;
    // What the module holds is not known: it is told the byte of now first.
    moduleKnown_ = false;
    writeHeld_ = false;
    // The first poll does not wait for a period to pass: it goes out now, or after the answer to
    // the first write.
    pollDue_ = true;
    poll_->setInterval(config_.pollMs);
    poll_->setEnabled(true);
    askNext();
}

void ModbusModulePort::received(const QByteArray& bytes)
{
    if (!reader_.take(bytes))
        return lose(QStringLiteral("an answer that is not Modbus/TCP"));
    for (const ModbusFrame& frame : reader_.takeFrames()) {
        // Handling the frame before may have lost the connection, from answered() or from the send
        // inside it; the frames left belong to that connection.
        if (state_ == State::Waiting || state_ == State::Connecting)
            return;
        // After answer 7 is handled, the port is either Ready or asking with number 8, so a second
        // answer 7 ends the connection.
        if (state_ != State::Asking || frame.transaction != transaction_ || frame.unit != config_.unit)
            return lose(QStringLiteral("an answer to no request of ours"));
        answered(frame.pdu);
    }
}

void ModbusModulePort::answered(const ModbusPdu& pdu)
{
    answerWait_->setEnabled(false);
    state_ = State::Ready;
    const Asked what = asked_;
    asked_ = Asked::Nothing;
    const ModbusAnswer answer = checkModbusAnswer(request_, pdu);
    if (answer.kind == ModbusAnswer::Kind::Unfit)
        return lose(QStringLiteral("%1: an answer that does not fit the request")
                        .arg(what == Asked::Write ? writeText() : readText()));

    // It answers its polls: the connection is good. (A module that takes
    // writes but never answers a poll in time stays failing.)
    if (what == Asked::Read) {
        // An exception to a poll counts here too: the module refused the read, but it did answer.
        linkFailure_.clear();
        pauseMs_ = MinPauseMs;
    }
    if (answer.kind == ModbusAnswer::Kind::Exception) {
        const QString exception = modbusExceptionText(answer.exception);
        if (what == Asked::Write) {
            writeFailure_ = QStringLiteral("%1: %2").arg(writeText(), exception);
            // Without this, askNext() below would send the refused write again at once, and so on
            // in a loop. The next pollTick() lifts it.
            writeHeld_ = true;
        } else {
            readFailure_ = QStringLiteral("%1: %2").arg(readText(), exception);
        }
    } else if (what == Asked::Write) {
        // Takes written_, not wanted_, which out() may have changed meanwhile: with 1 written and
        // 3 wanted, outputsToWrite() stays true and askNext() sends the 3.
        moduleOutputs_ = written_;
        moduleKnown_ = true;
        writeFailure_.clear();
    } else {
        std::uint8_t bits = 0;
        if (config_.inputs == ModbusModuleConfig::Inputs::InputRegister) {
            // With inputBit 4, a register of 0x0250 shifts to 0x25, and the five-bit mask leaves
            // 0x05: inputs 1 and 3 are on.
            bits = static_cast<std::uint8_t>((answer.values[0] >> config_.inputBit) & ((1u << InputCount) - 1));
        } else {
            // Values 1, 0, 0, 1, 0 give 0x09: the first value goes to bit 0.
            for (int i = 0; i < InputCount; ++i) {
                if (answer.values[static_cast<std::size_t>(i)])
                    bits = static_cast<std::uint8_t>(bits | (1u << i));
            }
        }
        inputs_ = bits;
        readFailure_.clear();
    }
    showHealth();
    askNext();
}

void ModbusModulePort::timedOut()
{
    if (state_ == State::Connecting)
        lose(QStringLiteral("no connection in %1 ms").arg(std::max(config_.timeoutMs, MinConnectWaitMs)));
    else if (state_ == State::Asking)
        lose(QStringLiteral("no answer in %1 ms").arg(config_.timeoutMs));
    else
        answerWait_->setEnabled(false);
}

void ModbusModulePort::pollTick()
{
    // Only marks the poll as due. If a request is out, its answer brings the poll, and several
    // ticks in that time make one poll.
    pollDue_ = true;
    writeHeld_ = false;
    askNext();
}

void ModbusModulePort::askNext()
{
    if (state_ != State::Ready)
        return;
    if (outputsToWrite() && !writeHeld_) {
        // Kept because wanted_ may change before the answer comes.
        written_ = wanted_;
        return ask(Asked::Write, writeRequest());
    }
    if (!pollDue_)
        return;
    pollDue_ = false;
    switch (config_.inputs) {
    case ModbusModuleConfig::Inputs::DiscreteInputs:
        return ask(Asked::Read, modbusReadRequest(ModbusFunction::ReadDiscreteInputs, config_.inputAddress, InputCount));
    case ModbusModuleConfig::Inputs::Coils:
        return ask(Asked::Read, modbusReadRequest(ModbusFunction::ReadCoils, config_.inputAddress, InputCount));
    // One register carries all five inputs, where the other two kinds read five separate bits.
    case ModbusModuleConfig::Inputs::InputRegister:
        return ask(Asked::Read, modbusReadRequest(ModbusFunction::ReadInputRegisters, config_.inputAddress, 1));
    }
}

void ModbusModulePort::ask(Asked what, const ModbusPdu& request)
{
    state_ = State::Asking;
    asked_ = what;
    request_ = request;
    // Wraps from 65535 to 0, which does no harm with one request out at a time.
    ++transaction_;
    // Set each time, as connectNow() may have left a longer wait on this shared timer.
    answerWait_->setInterval(config_.timeoutMs);
    answerWait_->setEnabled(true);
    // Last: a connection found broken here is lost from inside.
    link_->send(modbusTcpFrame({transaction_, config_.unit, request_}));
}

void ModbusModulePort::lose(const QString& cause)
{
    // Closing does not call onClosed, so this does not lead back into lose().
    link_->close();
    state_ = State::Waiting;
    asked_ = Asked::Nothing;
    moduleKnown_ = false;
    poll_->setEnabled(false);
    answerWait_->setEnabled(false);
    linkFailure_ = cause;
    retry_->setInterval(pauseMs_);
    retry_->setEnabled(true);
    // Doubled after use, for the next failure: 100, 200, 400 and so on to 3200, then 5000.
    pauseMs_ = std::min(2 * pauseMs_, MaxPauseMs);
    showHealth();
}

void ModbusModulePort::showHealth()
{
    // One cause is shown at a time, the connection's before the writes' before the reads'; a
    // hidden one appears once those before it are cleared.
    const QString& cause = !linkFailure_.isEmpty() ? linkFailure_ : !writeFailure_.isEmpty() ? writeFailure_ : readFailure_;
    setFailure(cause.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(modbusModuleName(config_), cause));
}

ModbusPdu ModbusModulePort::writeRequest() const
{
    // The byte moves up to its place in the register: 0x05 with outputBit 8 is sent as 0x0500. The
    // register's other bits are written as 0.
    if (config_.outputs == ModbusModuleConfig::Outputs::HoldingRegister)
        return modbusWriteRegisterRequest(config_.outputAddress, static_cast<std::uint16_t>(wanted_ << config_.outputBit));
    return modbusWriteCoilsRequest(config_.outputAddress, OutputCount, wanted_);
}

QString ModbusModulePort::readText() const
{
    // The range names the last address too: five inputs from 10 read as "10-14".
    const int a = config_.inputAddress;
    switch (config_.inputs) {
    case ModbusModuleConfig::Inputs::DiscreteInputs:
        return QStringLiteral("reading discrete inputs %1-%2").arg(a).arg(a + InputCount - 1);
    case ModbusModuleConfig::Inputs::Coils:
        return QStringLiteral("reading coils %1-%2").arg(a).arg(a + InputCount - 1);
    case ModbusModuleConfig::Inputs::InputRegister:
        return QStringLiteral("reading input register %1").arg(a);
    }
    return {};
}

QString ModbusModulePort::writeText() const
{
    const int a = config_.outputAddress;
    if (config_.outputs == ModbusModuleConfig::Outputs::HoldingRegister)
        return QStringLiteral("writing holding register %1").arg(a);
    return QStringLiteral("writing coils %1-%2").arg(a).arg(a + OutputCount - 1);
}

} // namespace zendrell
