// Get and SetOutput: the only way a rule reads an input or drives an output.
#include "controller.h"

#include "base/input_pins.h"

namespace zendrell {

bool Controller::get(const Token& t)
{
    services_.pump.yield();
    if (!t.converts) {
        stop();
        programError(QStringLiteral("Error: input number is missing or incorrect."));
        return false;
    }
    const std::int32_t n = t.number;
    const auto i = static_cast<std::size_t>(n);
    if (n == 99)
        return state_.flasherState;
    if (n >= 6 && n <= 15)
        return state_.virtualInputs[i];
    if (n >= 21 && n <= 24)
        return state_.timerDone[i - 20];
    if (n >= 31 && n <= 34)
        return state_.counterDone[i - 30];
    if (n >= 61 && n <= 68)
        return state_.dateEventFlags[i];
    if (n >= 71 && n <= 78)
        return state_.dailyEventFlags[i];
    return readRealInput(t);
}

bool Controller::readRealInput(const Token& t)
{
    std::uint8_t b = services_.port.portIn(static_cast<std::uint16_t>(state_.portAddress + 1));
    if (!state_.inputsActiveHigh)
        b ^= 0xFF;
    state_.inputBits = inputBitsFromStatus(b);
    // Only a one-character number text reads a real input ("01", "+1" and
    // "41" read false and leave the lamps alone).
    if (t.inputMask < 0)
        return false;
    showInputLamps(state_.inputBits);
    return (state_.inputBits & t.inputMask) != 0;
}

void Controller::setOutput(const Token& t, bool value)
{
    services_.pump.yield();
    if (!t.converts) {
        stop();
        programError(QStringLiteral("Error: output number is missing or incorrect."));
        return;
    }
    const std::int32_t n = t.number;
    if (n < 1 || n > 91)
        return;
    const auto i = static_cast<std::size_t>(n);
    if (n >= 9 && n <= 15) {
        state_.virtualInputs[i] = value;
        return;
    }
    if (n >= 21 && n <= 24)
        return timerEntry(n - 20, value);
    if (n >= 31 && n <= 34)
        return countEntry(n - 30, value);
    if (n >= 41 && n <= 44 && value)
        return resetEntry(n - 40);
    if (n >= 51 && n <= 55)
        return messageEntry(n, value);
    if (n == 91)
        return soundEntry(value);
    if (n >= 6 && n <= 8)
        state_.virtualInputs[i] = value;
    if (n >= 1 && n <= 8) {
        const auto bit = static_cast<std::uint8_t>(1u << (n - 1));
        state_.outputByte = value ? static_cast<std::uint8_t>(state_.outputByte | bit) : static_cast<std::uint8_t>(state_.outputByte & ~bit);
        doLights(state_.outputByte);
    }
}

} // namespace zendrell
