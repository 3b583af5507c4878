#pragma once

#include "base/port_addresses.h"
#include "host/clock.h"
#include "platform/port/simulated_port_place.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdint>
#include <utility>
#include <vector>

namespace zendrell {

// The zendrell-port command line: shows the registers of a simulated port or
// sets its input pins, so that a shell can drive what a running controller
// reads.
struct PortToolCommand {
    enum class Action { Show, Pins, Help, Version };
    Action action = Action::Show;
    std::uint16_t base = Lpt2Address;
    // (pin, high) in the order given.
    std::vector<std::pair<int, bool>> pins;
    // Set when the arguments are wrong; the rest then means nothing.
    QString error;
};

// Parses the arguments after the program name.
PortToolCommand parsePortToolArgs(const QStringList& args);

// Runs the tool: parses, acts on the simulated port file under `place`, writes
// the result to `out` and complaints to `err`. Returns the exit status: 0 done,
// 1 the port file cannot be used, 2 bad arguments.
int runPortTool(const QStringList& args, const SimulatedPortPlace& place, const Clock& clock, QTextStream& out,
                QTextStream& err);

} // namespace zendrell
