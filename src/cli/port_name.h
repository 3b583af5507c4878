#pragma once

#include "base/port_addresses.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zendrell {

// The base address a port name selects, as the controller's port selection
// takes it: "LPT1" is 888, "LPT2" is 632, any other name is a number text whose
// low 16 bits are the address. Nothing for a name that does not convert.
std::optional<std::uint16_t> portBaseFromName(const QString& name);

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

} // namespace zendrell
