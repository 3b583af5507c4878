/*
 * Turns a port name into its base address, trying the fixed names before number texts.
 */
#include "port_addresses.h"

#include "number_text.h"

namespace zendrell {

std::optional<std::uint16_t> portAddressFromName(QStringView name)
{
    if (const std::optional<std::uint16_t> lpt = lptAddress(name))
        return lpt;
    const std::optional<std::int32_t> n = toInteger(name);
    if (!n)
        return std::nullopt;
    // Keeps the low 16 bits: "$10378" gives 0x378.
    return static_cast<std::uint16_t>(*n);
}

} // namespace zendrell
