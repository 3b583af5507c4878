#pragma once

#include "gpio_port_section.h"
#include "modbus_module_section.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace zendrell {

// "backend = parport": the port as it is served without a map (the kernel's
// parallel port, else the simulated port), said explicitly.
struct ParallelPortConfig {
    bool operator==(const ParallelPortConfig&) const = default;
};

// What serves a port the map names. Each backend adds its config here and a
// reader in portMapBackends() (port_map.cpp).
using PortBackendConfig = std::variant<ParallelPortConfig, GpioPortConfig, ModbusModuleConfig>;

// One port of the map.
struct PortMapEntry {
    std::uint16_t base = 0;
    QString portName; // as the section's header names it
    QString fileName;
    int line = 0;     // the section's header
    // Why the section is of no use, one line naming file and line; the port
    // then falls back to the simulated port and says this as its reason.
    QString error;
    PortBackendConfig config;
};

// The machine's port map: which backend serves which port base address.
// Ports it does not name are served as without a map.
struct PortMap {
    std::vector<PortMapEntry> ports;

    const PortMapEntry* find(std::uint16_t base) const;
    bool empty() const { return ports.empty(); }
};

struct PortMapParse {
    PortMap map;
    // The file's errors that belong to no port (a line outside any section, a
    // header that names no port, a port mapped twice), in the file's order.
    // A port's own error stays in its entry.
    QStringList errors;
};

// Parses a port map: INI-style sections named as programs name ports
// ([LPT1], [LPT2], [888], [$D010]), "key = value" lines, comments after '#'
// or ';'. Each section's "backend" key (gpio, modbus, parport) picks the reader of
// its other keys. A faulty section stays in the map with its error; lines
// outside any section or a header that names no port are errors of the file
// and name no port. `fileName` is what error lines name.
PortMapParse parsePortMap(const QString& text, const QString& fileName);

} // namespace zendrell
