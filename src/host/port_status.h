#pragma once

#include <QString>
#include <cstdint>

namespace zendrell {

// Which port the controller's accesses reach, and why: what the window's
// status area and the headless runner show the user.
struct PortStatus {
    enum class Backend { None, ParallelPort, RawIo, Simulated };

    std::uint16_t address = 0;
    Backend backend = Backend::None;
    // "/dev/parport0" for a parallel port, the register file for the simulated port.
    QString device;
    // Why the simulated port is used: "no parallel port with this address", or
    // the device and the error met opening it ("/dev/parport0: Permission denied").
    QString reason;
    // What the user can do about the reason, where something can be done.
    QString fix;
    // The port is failing now (the run goes on; writes are lost, reads give
    // the last known byte), and what is wrong.
    bool failing = false;
    QString failure;

    bool operator==(const PortStatus&) const = default;
};

// One line for the user, for example
// "Port 888 (0x378): parallel port /dev/parport0" or
// "Port 632 (0x278): simulated port /run/user/1000/zendrell/port-632 (no parallel port with this address)".
QString statusLine(const PortStatus& status);

// The same line without the explanation of why the simulated port is used
// and what to do about it, short enough to share the window's status line
// with the scan rate (a failure stays, the user must see it):
// "Port 632 (0x278): simulated port /run/user/1000/zendrell/port-632".
QString statusSummary(const PortStatus& status);

} // namespace zendrell
