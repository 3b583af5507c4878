#pragma once

#include "parport_system.h"
#include "port_backend.h"

#include <array>

namespace zendrell {

// A real parallel port claimed through ppdev. Each access is one call of the
// system layer on the handle opened at selection. An access that fails leaves
// the run going: a read answers the register's last known byte, a write is
// lost, and failing() says why until an access succeeds again.
//
// A removed port (card pulled, device unbound) is not seen by the accesses:
// the kernel lets ppdev calls on its handle go on succeeding. check(), which
// the owner calls every kCheckIntervalMs from its event loop and never from
// an access, asks the kernel whether the port is still listed under its name
// with its base address. When it is not, the dead handle is closed and the
// port is failing until a port with the same base address is listed again,
// under whatever name; that one is claimed. A port with another address is
// never taken, even under the old name. Nothing is written on reclaiming:
// the next write of the run reaches the port.
class ParallelPort final : public PortBackend {
public:
    static constexpr int kCheckIntervalMs = 500;

    // `handle` is an open, claimed port of `system`; the backend closes it.
    ParallelPort(ParportSystem& system, ParportEntry entry, int handle);
    ~ParallelPort() override;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    std::uint8_t in(int reg) override;
    void out(int reg, std::uint8_t value) override;

    // Notices a removed port and claims it again where it came back.
    void check();
    // The device node in use, or last in use ("/dev/parport1").
    const QString& device() const { return entry_.device; }

private:
    void findAgain();
    void trouble(int err);
    void closeHandle();

    ParportSystem& system_;
    ParportEntry entry_;
    int handle_;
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
