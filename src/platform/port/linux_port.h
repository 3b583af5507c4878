#pragma once

#include "host/clock.h"
#include "host/port_io.h"
#include "host/timer_service.h"
#include "setup/port_map.h"
#include "mapped_port.h"
#include "parport_system.h"
#include "port_backend.h"
#include "host/port_status.h"
#include "simulated_port.h"
#include "simulated_port_place.h"

#include <functional>
#include <memory>
#include <vector>

namespace zendrell {

class ParallelPort;
class SimulatedPort;

// The controller's port on Linux. selectBase() picks the backend for a base
// address: what the machine's port map names for it (setPortMap), else the
// kernel's parallel port with that address through ppdev when it
// can be claimed, raw I/O where ppdev cannot be had but the process already
// holds the I/O right, else the simulated port, and says which and why
// (status(), statusLine(), onStatusChanged). Nothing is written on selection,
// and every port selected before stays open with its last byte.
//
// portIn and portOut of the selected base .. base + 2 go straight to the
// selected backend; other addresses open their port on first use. Whether
// the parallel ports in use are still there is checked by a timer of the
// event loop (watchPorts), never by an access.
class LinuxPort final : public PortIo {
public:
    LinuxPort(const Clock& clock, ParportSystem& system,
              SimulatedPortPlace place = SimulatedPortPlace::standard());
    ~LinuxPort() override;
    LinuxPort(const LinuxPort&) = delete;
    LinuxPort& operator=(const LinuxPort&) = delete;

    std::uint8_t portIn(std::uint16_t address) override
    {
        const auto reg = static_cast<std::uint16_t>(address - base_);
        // The simulated port's access is inline: no second call.
        if (simulated_ && reg < 3) [[likely]]
            return simulated_->in(reg);
        if (reg < 3 && backend_)
            return backend_->in(reg);
        return elsewhereIn(address);
    }

    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        const auto reg = static_cast<std::uint16_t>(address - base_);
        if (simulated_ && reg < 3) [[likely]] {
            simulated_->out(reg, value);
            return;
        }
        if (reg < 3 && backend_) {
            backend_->out(reg, value);
            return;
        }
        elsewhereOut(address, value);
    }

    void selectBase(std::uint16_t base) override;

    // The machine's port map, and the maker of the backends it names; given
    // before the first selection. A port the map names is served by its
    // backend, or by the simulated port (told why) where that cannot be had
    // or its entry is faulty; never by a parallel port the map did not name.
    void setPortMap(PortMap map, MappedPortMaker maker);

    // Checks the parallel ports and mapped ports in use every ParallelPort::kCheckIntervalMs
    // on a timer of `timers`, so that a removed port is noticed and claimed
    // again where it comes back. Without it a removed port goes unnoticed.
    void watchPorts(TimerService& timers);
    // One such check of every parallel port and mapped port in use.
    void checkPorts();

    // The selected port's status and its one-line text.
    const PortStatus& status() const;
    QString statusLine() const { return zendrell::statusLine(status()); }
    // The simulated port of the selected address, or null where a real port
    // is in use (or none is selected). Ask again after each selection.
    SimulatedPort* selectedSimulatedPort() const;

    // Called after every selection and whenever the selected port starts or
    // stops failing.
    std::function<void(const PortStatus&)> onStatusChanged;
    // Called once when a port starts failing (not per access), with a line for
    // the event log. It may be called from inside portIn or portOut.
    std::function<void(const QString&)> onFault;
    // Called once when a failing port works again, with a line for the event
    // log (a log's last port line must not say failing while the port works).
    std::function<void(const QString&)> onRecovered;

private:
    struct Entry {
        std::uint16_t base = 0;
        std::unique_ptr<PortBackend> backend;
        ParallelPort* parallel = nullptr;
        MappedPort* mapped = nullptr;
        SimulatedPort* simulated = nullptr;
        PortStatus status;
    };

    Entry* find(std::uint16_t base);
    Entry& openEntry(std::uint16_t base);
    // Gives the entry the best backend its address has now.
    void choose(Entry& entry);
    // The parallel port, or raw I/O, for the entry's address.
    std::unique_ptr<PortBackend> chooseParallel(Entry& e, PortStatus& status, ParallelPort*& parallel);
    void healthChanged(Entry& entry);
    Entry& entryFor(std::uint16_t address, int& reg);
    std::uint8_t elsewhereIn(std::uint16_t address);
    void elsewhereOut(std::uint16_t address, std::uint8_t value);

    const Clock& clock_;
    ParportSystem& system_;
    SimulatedPortPlace place_;
    PortMap map_;
    MappedPortMaker makeMapped_;
    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* selected_ = nullptr;
    std::uint16_t base_ = 0;
    PortBackend* backend_ = nullptr;
    // backend_ when that is the simulated port, else null.
    SimulatedPort* simulated_ = nullptr;
    PortStatus none_;
    std::unique_ptr<IntervalTimer> watch_;
};

} // namespace zendrell
