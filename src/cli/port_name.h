#pragma once

#include "base/port_addresses.h"
#include "cli/option_group.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zendrell {

// The base address a port name selects (portAddressFromName: the one rule).
inline std::optional<std::uint16_t> portBaseFromName(const QString& name)
{
    return portAddressFromName(name);
}

// The port a command line asks for: its name as given and its base address.
struct PortChoice {
    QString name = QStringLiteral("LPT2");
    std::uint16_t base = Lpt2Address;
};

// The "--port NAME" or "--port=NAME" option of the command-line tools, at
// args[i]. Returns false when args[i] is not that option. Otherwise takes it,
// leaving i at its last argument, and sets `port`, or `error` when the name is
// missing or names no port.
bool takePortOption(const QStringList& args, qsizetype& i, PortChoice& port, QString& error);

// --port as a group of an executable's command line: `chosen` takes the port
// named (or refuses it, with the error); `help` is the executable's own.
OptionGroup portOption(std::function<Take(const PortChoice& port, QString& error)> chosen, QString help);

} // namespace zendrell
