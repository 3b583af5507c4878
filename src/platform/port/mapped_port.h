#pragma once

#include "setup/port_map.h"
#include "port_backend.h"

#include <QString>
#include <functional>
#include <memory>

namespace zendrell {

// A port served by what the machine's port map names for it (a GPIO chip, an
// I/O module), behind the parallel port's registers: the status register
// holds the five inputs at the bits a parallel port shows them (pins 15, 13,
// 12, 10, 11 = bits 3 to 7, bit 7 inverted as by the port's hardware), the
// data register the eight outputs (base/input_pins.h: statusFromInputBits).
class MappedPort : public PortBackend {
public:
    // What serves the port, for the status line: "GPIO chip pinctrl-bcm2711
    // (/dev/gpiochip0), inputs GPIO17 ... outputs GPIO5 ...". It may change
    // (a chip found again under a new number): asked again on healthChanged.
    virtual QString description() const = 0;
    // Called every ParallelPort::kCheckIntervalMs from the event loop, never
    // from an access: notices a device that went away and takes it again.
    virtual void check() {}
};

// What opening a mapped port gave: the port, or why not and what to do.
struct MappedPortOpening {
    std::unique_ptr<MappedPort> port;
    QString reason; // one line naming the map's file and line where it is the map's fault
    QString fix;
};

// Opens the backend an entry of the map names (never a parallel port's entry).
using MappedPortMaker = std::function<MappedPortOpening(const PortMapEntry&)>;

} // namespace zendrell
