/*
 * Drives the output byte by hand and shows the inputs in a loop, both through the controller.
 * Clicks and sends store the new byte in the set-up model, then have the controller show and
 * commit it. poll() keeps its caller until a stop is requested; other methods can run from within
 * its yield, so the shared state may change in the middle of a pass. The lamp and read-out methods
 * keep the last value shown and tell the view only of a difference.
 */
#include "io_tester.h"

#include "base/conversion_error.h"
#include "base/input_pins.h"
#include "base/number_text.h"
#include "engine/controller.h"

namespace zendrell {

namespace {
constexpr std::uint8_t AllInputs = 0x1F;
}

IoTester::IoTester(Controller& controller, SetupModel& setup) : controller_(controller), setup_(setup)
{
    // Calls the controller's view, which must therefore be able to take the call while this object
    // is being built.
    showInputSense();
}

void IoTester::clickBit(int n)
{
    if (n < 1 || n > 8)
        return;
    bool& toggle = controller_.mutableState().testerToggles[static_cast<std::size_t>(n)];
    toggle = !toggle;
    const auto bit = static_cast<std::uint8_t>(1u << (n - 1));
    // Changes bit n alone, in the output byte and in the tester's lamps separately, since their
    // other bits may differ. For n = 3 the mask is 0x04: 0x11 becomes 0x15 with the toggle on.
    const auto with = [&](std::uint8_t byte) {
        return toggle ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
    };
    setup_.outputByte = with(setup_.outputByte);
    controller_.showTesterOutputLamps(with(controller_.testerOutputLamps()));
    controller_.commitOutputByte(setup_.outputByte);
}

void IoTester::sendDecimal()
{
    send(controller_.testerDecimal().text());
}

void IoTester::sendHex()
{
    const QString text = controller_.testerHex().text();
    // An empty field stays empty, so that send() ignores it instead of trying to convert a lone
    // "$".
    send(text.isEmpty() ? text : QLatin1Char('$') + text);
}

void IoTester::send(const QString& text)
{
    if (text.isEmpty())
        return;
    try {
        // A failed conversion throws before the assignment, so the old byte stays. 300 is 0x12C
        // and is cut to 0x2C, 44.
        setup_.outputByte = static_cast<std::uint8_t>(toIntegerOrThrow(text) & 0xFF);
    } catch (const ConversionError& e) {
        controller_.services().dialogs.showZendrellError(e.report());
        return;
    }
    controller_.showAndCommitOutputs(setup_.outputByte);
}

void IoTester::poll()
{
    PortIo& port = controller_.services().port;
    EventPump& pump = controller_.services().pump;
    ControllerState& state = controller_.mutableState();
    ++loops_;
    do {
        // With no port selected there is nothing to read: the page says so
        // rather than show a made-up port's status register.
        showNoPort(!state.portSelected);
        if (state.portSelected) {
            const std::uint8_t status = port.portIn(static_cast<std::uint16_t>(state.portAddress + 1));
            state.inputBits = decodeInputs(status, setup_.inputsActiveHigh);
            if (TraceRecorder* trace = controller_.trace())
                trace->inputs(state.inputBits);
            // Inverts the five input bits: inputs 1 and 3 on give 0x05, shown as 0x1A, 26.
            showReadout(state.inputBits ^ AllInputs);
        }
        pump.yield();
        // What a handler in the yield read last is what the lamps show.
        if (state.portSelected)
            showInputLamps(state.inputBits);
        ++passes_;
    } while (!pollStop_);
    // pollStop_ stays set, so the loops around this one end too; a loop started later makes a
    // single pass unless the request is withdrawn.
    --loops_;
    setup_.outputByte = 0;
    controller_.showAndCommitOutputs(0);
}

void IoTester::showNoPort(bool none)
{
    if (none == noPort_)
        return;
    noPort_ = none;
    controller_.view().testerCaptionsChanged();
}

QString IoTester::inputsCaption() const
{
    return noPort_ ? QStringLiteral("No port selected") : inputsCaption_;
}

QString IoTester::outputsCaption() const
{
    return noPort_ ? QStringLiteral("No port selected") : outputsCaption_;
}

void IoTester::showReadout(int value)
{
    if (value == readout_)
        return;
    readout_ = value;
    controller_.view().testerReadoutChanged();
}

void IoTester::showInputLamps(std::uint8_t lamps)
{
    if (lamps == inputLamps_)
        return;
    inputLamps_ = lamps;
    controller_.view().testerInputLampsChanged(lamps);
}

QString IoTester::readoutDecimal() const
{
    return QString::number(readout_);
}

QString IoTester::readoutHex() const
{
    return QStringLiteral("%1").arg(readout_, 2, 16, QLatin1Char('0')).toUpper();
}

void IoTester::writePanelCaptions(const QString& portName)
{
    outputsCaption_ = portName + QStringLiteral(": Outputs");
    // Announced already here, because the conversion below may throw and skip the second call.
    controller_.view().testerCaptionsChanged();
    if (portName == u"LPT1" || portName == u"LPT2") {
        inputsCaption_ = portName + QStringLiteral(": Inputs");
    } else {
        // The status register's address, from the whole number as written.
        const auto status = static_cast<std::uint32_t>(toIntegerOrThrow(portName)) + 1u;
        // For "632" the status address is 633, hexadecimal 279, padded to "$0279: Inputs".
        inputsCaption_ = QLatin1Char('$') + QString::number(status, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                         + QStringLiteral(": Inputs");
    }
    controller_.view().testerCaptionsChanged();
}

void IoTester::showInputSense()
{
    inputSenseText_ = setup_.inputsActiveHigh ? QStringLiteral("Inputs are Active High")
                                              : QStringLiteral("Inputs are Active Low");
    controller_.view().testerCaptionsChanged();
}

} // namespace zendrell
