#pragma once

#include <QString>
#include <cstdint>

namespace zendrell {

// The port I/O the controller reaches the parallel port through: one byte in
// from an I/O address, one byte out to an I/O address. Neither reports errors
// to the caller; a backend that meets trouble tells its PortListener.
class PortIo {
public:
    virtual ~PortIo() = default;

    // Reads the byte at an I/O address (the status register is base + 1).
    virtual std::uint8_t portIn(std::uint16_t address) = 0;
    // Writes a byte to an I/O address (the data register is the base).
    virtual void portOut(std::uint16_t address, std::uint8_t value) = 0;

    // The controller has selected the port at this base address. Nothing is
    // written; a backend may open or look up its device here, so that the
    // accesses that follow need no lookup of their own.
    virtual void selectBase(std::uint16_t base) { (void)base; }
};

} // namespace zendrell
