/*
 * Matches the two LPT names exactly, case included, before trying the text as a number.
 */
#include "port_name.h"

#include "base/number_text.h"

namespace zendrell {

std::optional<std::uint16_t> portBaseFromName(const QString& name)
{
    if (name == u"LPT1")
        return kLpt1Base;
    if (name == u"LPT2")
        return kLpt2Base;
    const std::optional<std::int32_t> n = toInteger(name);
    if (!n)
        return std::nullopt;
    // The cast wraps: 66424 (65536 + 888) gives 888.
    return static_cast<std::uint16_t>(*n);
}

} // namespace zendrell
