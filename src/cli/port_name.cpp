#include "port_name.h"

#include "command_line.h"

#include "base/number_text.h"
#include "base/port_addresses.h"

namespace zendrell {

bool takePortOption(const QStringList& args, qsizetype& i, PortChoice& port, QString& error)
{
    std::optional<QString> name;
    if (!takeOptionValue(args, i, u"--port", name))
        return false;
    if (!name) {
        error = QStringLiteral("--port needs a port: LPT1, LPT2 or an address");
        return true;
    }
    // A number out of the addresses' range is refused, not cut to 16 bits:
    // -1 or 65536 must not select some other port (65536 + 888 is LPT1's).
    const std::optional<std::int32_t> number = lptAddress(*name) ? std::nullopt : toInteger(*name);
    if (number && (*number < 1 || *number > 65535)) {
        error = QStringLiteral("'%1' is not a port: an address is from 1 to 65535 ($1 to $FFFF)").arg(*name);
        return true;
    }
    const std::optional<std::uint16_t> base = portBaseFromName(*name);
    if (!base) {
        error = QStringLiteral("'%1' is not a port: give LPT1, LPT2 or an address").arg(*name);
        return true;
    }
    port = PortChoice{*name, *base};
    return true;
}

OptionGroup portOption(std::function<Take(const PortChoice& port, QString& error)> chosen, QString help)
{
    return {[chosen = std::move(chosen)](const QStringList& args, qsizetype& i, QString& error) {
                PortChoice port;
                if (!takePortOption(args, i, port, error))
                    return Take::NotMine;
                return error.isEmpty() ? chosen(port, error) : Take::Refused;
            },
            {}, std::move(help)};
}

} // namespace zendrell
