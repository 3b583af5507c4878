#pragma once

#include <cstdint>

namespace zendrell {

// The five real inputs from the status register: status bits 3-7 are inputs
// 1-5 (pins 15, 13, 12, 10, 11), and bit 7 (pin 11) reads inverted, so it is
// inverted back. With inputs active low the whole byte is inverted first.
constexpr std::uint8_t decodeInputs(std::uint8_t status, bool activeHigh)
{
    if (!activeHigh)
        status = static_cast<std::uint8_t>(status ^ 0xFF);
    return static_cast<std::uint8_t>((status >> 3) ^ 0x10);
}

} // namespace zendrell
