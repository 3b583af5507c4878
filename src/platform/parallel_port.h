#pragma once

#include "base/clock.h"
#include "parport_system.h"
#include "port_backend.h"

#include <array>

namespace zendrell {

// A real parallel port claimed through ppdev. Each access is one call of the
// system layer on the handle opened at selection. An access that fails leaves
// the run going: a read answers the register's last known byte, a write is
// lost, and failing() says why until an access succeeds again. A port that
// vanished (card removed) is reopened at most every 500 ms of the clock.
class ParallelPort final : public PortBackend {
public:
    static constexpr std::int64_t kReopenIntervalMs = 500;

    // `handle` is an open, claimed port of `system`; the backend closes it.
    ParallelPort(ParportSystem& system, const Clock& clock, ParportEntry entry, int handle);
    ~ParallelPort() override;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    std::uint8_t in(int reg) override;
    void out(int reg, std::uint8_t value) override;

private:
    bool reopenWhenDue();
    void trouble(int err);

    ParportSystem& system_;
    const Clock& clock_;
    ParportEntry entry_;
    int handle_;
    std::int64_t nextReopenMs_ = 0;
    // The last byte read from or written to each register.
    std::array<std::uint8_t, 3> last_{};
};

// A real parallel port reached by raw I/O instructions, used only where the
// kernel lists the port, its ppdev node cannot be had and the process already
// holds the right to the I/O ports. The hardware reports no errors here.
class RawIoPort final : public PortBackend {
public:
    RawIoPort(ParportSystem& system, std::uint16_t base) : system_(system), base_(base) {}

    std::uint8_t in(int reg) override;
    void out(int reg, std::uint8_t value) override;

private:
    ParportSystem& system_;
    std::uint16_t base_;
};

} // namespace zendrell
