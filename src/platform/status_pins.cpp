/*
 * Converts between pin levels and status register bits, with kStatusPins as the only source of
 * positions and inversions.
 */
#include "status_pins.h"

namespace zendrell {

std::optional<StatusPin> statusPin(int pin)
{
    for (const StatusPin& p : kStatusPins) {
        if (p.pin == pin)
            return p;
    }
    return std::nullopt;
}

bool pinLevel(std::uint8_t status, const StatusPin& pin)
{
    const bool bit = (status >> pin.bit) & 1u;
    // Unequal works as exclusive or: for pin 11 a set bit gives low.
    return bit != pin.inverted;
}

std::uint8_t withPinLevel(std::uint8_t status, const StatusPin& pin, bool high)
{
    // Setting pin 11 high turns 0x80 into 0x00.
    const bool bit = high != pin.inverted;
    const auto mask = static_cast<std::uint8_t>(1u << pin.bit);
    return bit ? static_cast<std::uint8_t>(status | mask) : static_cast<std::uint8_t>(status & ~mask);
}

} // namespace zendrell
