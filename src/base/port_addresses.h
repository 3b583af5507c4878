#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace zendrell {

// The base addresses (data register) of the two named parallel ports.
inline constexpr std::uint16_t Lpt1Address = 888; // 0x378
inline constexpr std::uint16_t Lpt2Address = 632; // 0x278

// The address of a port named "LPT1" or "LPT2" (exactly so); nothing for any
// other name.
inline std::optional<std::uint16_t> lptAddress(QStringView name)
{
    if (name == u"LPT1")
        return Lpt1Address;
    if (name == u"LPT2")
        return Lpt2Address;
    return std::nullopt;
}

// The base address a port name selects, wherever a port is named (the
// program, the Port menu, a command line): "LPT1" is 888, "LPT2" is 632, any
// other name is a number text whose low 16 bits are the address. Nothing for
// a name that does not convert.
std::optional<std::uint16_t> portAddressFromName(QStringView name);

} // namespace zendrell
