#pragma once

#include "port_backend.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zendrell {

// A parallel port the kernel knows: /proc/sys/dev/parport/<name>/base-addr
// and its ppdev device node.
struct ParportEntry {
    QString name;    // "parport0"
    QString device;  // "/dev/parport0"
    std::uint16_t base = 0;
};

// The thin operating-system layer under the real-port backends: listing the
// kernel's ports, ppdev open/claim/register access/release, and raw port I/O
// where the process already holds that right. Everything above it (choice of
// backend, conversions, failure handling) is tested against a fake of it.
// Errors are errno values (0 = success).
class ParportSystem {
public:
    virtual ~ParportSystem() = default;

    virtual std::vector<ParportEntry> ports() = 0;
    // The base address of the port the kernel lists under `name` now, or
    // nothing when it lists none. A removed port's entry goes at once, while
    // ppdev calls on its open handle go on succeeding: this is how removal shows.
    virtual std::optional<std::uint16_t> baseOf(const QString& name) = 0;

    // Opens the device and claims the port exclusively; on success `handle`
    // identifies it. EBUSY when another driver or process holds the port.
    virtual int open(const QString& device, int& handle) = 0;
    // Releases the claim and closes.
    virtual void close(int handle) = 0;
    // One register access on an open port (reg is a PortRegister). The status
    // byte is the register as the hardware presents it (pin 11 already
    // inverted), which is what the controller decodes: it passes unchanged.
    virtual int read(int handle, int reg, std::uint8_t& value) = 0;
    virtual int write(int handle, int reg, std::uint8_t value) = 0;

    // Raw I/O port access to base..base+2: true when the process already has
    // the right (ioperm succeeds); never asks for it.
    virtual bool rawAccess(std::uint16_t base) = 0;
    virtual std::uint8_t rawIn(std::uint16_t address) = 0;
    virtual void rawOut(std::uint16_t address, std::uint8_t value) = 0;
};

} // namespace zendrell
