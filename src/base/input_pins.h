#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zendrell {

// The five real inputs of the parallel port: the connector pin each one is
// wired to and the bit of the status register (base + 1) that carries it. The
// port hardware inverts pin 11, so its bit reads 1 while the pin is low. Every
// conversion between pin levels, status bits and input numbers goes through
// here.
struct InputPin {
    int input;     // real input number, 1-5
    int pin;       // connector pin
    int statusBit; // bit of the status register
    bool inverted; // the hardware inverts this line
};

inline constexpr std::array<InputPin, 5> InputPins{{
    {1, 15, 3, false},
    {2, 13, 4, false},
    {3, 12, 5, false},
    {4, 10, 6, false},
    {5, 11, 7, true},
}};

namespace input_pins_detail {

constexpr std::uint8_t statusBits(bool invertedOnly)
{
    unsigned bits = 0;
    for (const InputPin& p : InputPins) {
        if (p.inverted || !invertedOnly)
            bits |= 1u << p.statusBit;
    }
    return static_cast<std::uint8_t>(bits);
}

constexpr std::uint8_t invertedInputs()
{
    unsigned bits = 0;
    for (const InputPin& p : InputPins) {
        if (p.inverted)
            bits |= 1u << (p.input - 1);
    }
    return static_cast<std::uint8_t>(bits);
}

// The inputs sit on consecutive status bits in input order, so one shift
// decodes them all.
constexpr bool inputsInOrder()
{
    for (const InputPin& p : InputPins) {
        if (p.statusBit != InputPins[0].statusBit + p.input - 1)
            return false;
    }
    return true;
}
static_assert(inputsInOrder());

} // namespace input_pins_detail

// The status bits of the five inputs.
inline constexpr std::uint8_t StatusInputBits = input_pins_detail::statusBits(false);
// The status register with all five input pins low (and the unused bits 0):
// only the inverted pin's bit is set.
inline constexpr std::uint8_t StatusAllPinsLow = input_pins_detail::statusBits(true);

// The entry of a connector pin, or nothing for a pin that is not an input.
constexpr std::optional<InputPin> inputPinAt(int pin)
{
    for (const InputPin& p : InputPins) {
        if (p.pin == pin)
            return p;
    }
    return std::nullopt;
}

// The level (true = high) of an input pin in a status register.
constexpr bool pinLevel(std::uint8_t status, const InputPin& pin)
{
    const bool bit = (status >> pin.statusBit) & 1u;
    return bit != pin.inverted;
}

// The status register with one input pin set to a level; other bits unchanged.
constexpr std::uint8_t withPinLevel(std::uint8_t status, const InputPin& pin, bool high)
{
    const bool bit = high != pin.inverted;
    const auto mask = static_cast<std::uint8_t>(1u << pin.statusBit);
    return bit ? static_cast<std::uint8_t>(status | mask) : static_cast<std::uint8_t>(status & ~mask);
}

// The five inputs a status register carries, bit n-1 = input n, each 1 while
// its pin is high.
constexpr std::uint8_t inputBitsFromStatus(std::uint8_t status)
{
    return static_cast<std::uint8_t>((status >> InputPins[0].statusBit) ^ input_pins_detail::invertedInputs());
}

// The input bits as the controller counts them: with inputs active low the
// whole status byte is inverted first.
constexpr std::uint8_t decodeInputs(std::uint8_t status, bool activeHigh)
{
    return inputBitsFromStatus(activeHigh ? status : static_cast<std::uint8_t>(status ^ 0xFF));
}

// The status register whose pins give these input bits (bit n-1 = input n
// high); the bits of no input are 0.
constexpr std::uint8_t statusFromInputBits(std::uint8_t inputs)
{
    return static_cast<std::uint8_t>(
        ((((inputs & 0x1Fu) ^ input_pins_detail::invertedInputs()) << InputPins[0].statusBit)) & StatusInputBits);
}

} // namespace zendrell
