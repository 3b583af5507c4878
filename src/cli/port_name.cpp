/*
 * Resolves a port name to a 16-bit base address, and reads the --port option with it.
 */
#include "port_name.h"

#include "command_line.h"

#include "base/number_text.h"

namespace zendrell {

std::optional<std::uint16_t> portBaseFromName(const QString& name)
{
    // The LPT names are tried first; only other text is read as a number.
    if (const std::optional<std::uint16_t> lpt = lptAddress(name))
        return lpt;
    const std::optional<std::int32_t> n = toInteger(name);
    if (!n)
        return std::nullopt;
    // The cast keeps the low 16 bits: 66424 (65536 + 888) selects 888, and -1 becomes 65535.
    return static_cast<std::uint16_t>(*n);
}

bool takePortOption(const QStringList& args, qsizetype& i, PortChoice& port, QString& error)
{
    std::optional<QString> name;
    if (!takeOptionValue(args, i, u"--port", name))
        return false;
    if (!name) {
        error = QStringLiteral("--port needs a port: LPT1, LPT2 or an address");
        return true;
    }
    const std::optional<std::uint16_t> base = portBaseFromName(*name);
    if (!base) {
        error = QStringLiteral("'%1' is not a port: give LPT1, LPT2 or an address").arg(*name);
        return true;
    }
    // Name and address are replaced together, so a refused name leaves the earlier choice whole.
    port = PortChoice{*name, *base};
    return true;
}

} // namespace zendrell
