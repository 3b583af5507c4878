#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zendrell {

// The five input pins of the parallel port and where they sit in the PC-style
// status register (base + 1). The port hardware inverts pin 11 (Busy), so its
// bit reads 1 while the pin is low. Every conversion between pin levels and
// the status register goes through here.
struct StatusPin {
    int pin;           // connector pin number
    int bit;           // bit of the status register
    bool inverted;     // the hardware inverts this line
};

inline constexpr std::array<StatusPin, 5> kStatusPins{{
    {15, 3, false},
    {13, 4, false},
    {12, 5, false},
    {10, 6, false},
    {11, 7, true},
}};

// The status register with all five input pins low (and the unused bits 0).
inline constexpr std::uint8_t kStatusAllPinsLow = 0x80;

// The entry of a connector pin number, or nothing for a pin that is not an input.
std::optional<StatusPin> statusPin(int pin);

// The level (true = high) of an input pin in a PC-style status register.
bool pinLevel(std::uint8_t status, const StatusPin& pin);

// The status register with one input pin set to a level; other bits unchanged.
std::uint8_t withPinLevel(std::uint8_t status, const StatusPin& pin, bool high);

// The status register as read through ppdev (PPRSTATUS) or by a raw inb() of
// base + 1 into the PC-style status register the controller decodes. Both give
// the register exactly as the hardware presents it, pin 11 already inverted,
// so nothing changes here; a library that hands back pin levels (as
// libieee1284 does) would flip bit 7 in this one place.
constexpr std::uint8_t pcStatusFromHardware(std::uint8_t raw) { return raw; }

} // namespace zendrell
