#pragma once

#include "host/port_io.h"

#include <array>

namespace zendrell {

// A port that lives in memory: 64 Ki byte-wide I/O addresses, all 0 at start.
// Tests and benchmarks drive the status register with set() and read the data
// register with at().
class MemoryPort final : public PortIo {
public:
    std::uint8_t portIn(std::uint16_t address) override
    {
        ++reads;
        return bytes_[address];
    }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        ++writes;
        bytes_[address] = value;
    }

    std::uint8_t at(std::uint16_t address) const { return bytes_[address]; }
    void set(std::uint16_t address, std::uint8_t value) { bytes_[address] = value; }

    long reads = 0;
    long writes = 0;

private:
    std::array<std::uint8_t, 65536> bytes_{};
};

} // namespace zendrell
