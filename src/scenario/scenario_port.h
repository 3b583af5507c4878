#pragma once

#include "base/input_pins.h"
#include "host/port_io.h"

#include <array>

namespace zendrell {

// The simulated port a scenario plays on: one port of its own, whatever
// address the program selects, its input pins all low at the start as on a
// new simulated port file. Nothing outside the player sees it.
class ScenarioPort final : public PortIo {
public:
    std::uint8_t portIn(std::uint16_t address) override
    {
        const int reg = address - base_;
        return reg >= 0 && reg < 3 ? regs_[static_cast<std::size_t>(reg)] : 0xFF;
    }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        // The status register is the pins': only the data and control
        // registers take a write.
        const int reg = address - base_;
        if (reg == 0 || reg == 2)
            regs_[static_cast<std::size_t>(reg)] = value;
    }
    void selectBase(std::uint16_t base) override { base_ = base; }

    std::uint8_t data() const { return regs_[0]; }
    std::uint8_t status() const { return regs_[1]; }
    // What `zendrell-port pins PIN=LEVEL` does to a simulated port.
    void setPin(int pin, bool high)
    {
        if (const auto p = inputPinAt(pin))
            regs_[1] = withPinLevel(regs_[1], *p, high);
    }

private:
    std::uint16_t base_ = 0;
    std::array<std::uint8_t, 3> regs_{0, StatusAllPinsLow, 0};
};

} // namespace zendrell
