#pragma once

#include "platform/port/parport_system.h"

#include <array>
#include <cerrno>
#include <deque>
#include <optional>

namespace zendrell {

// A ParportSystem in memory for tests and benchmarks: a list of ports, each
// with its registers as the hardware presents them, an error to give on open,
// and an error to give on every access while `accessError` is set. remove()
// takes a port away as the kernel does: it is no longer listed, and accesses
// on a handle still open to it succeed, reading 0 and writing nowhere.
class FakeParportSystem final : public ParportSystem {
public:
    struct Port {
        ParportEntry entry;
        int openError = 0;     // errno for open(), 0 = opens
        int accessError = 0;   // errno for read()/write() while non-zero
        std::array<std::uint8_t, 3> regs{};
        bool open = false;
        bool removed = false;
        long opens = 0;
        long reads = 0;
        long writes = 0;
    };

    // Adds /dev/parport<n> at a base address; returns its index.
    Port& add(std::uint16_t base, int openError = 0) { return addAs(static_cast<int>(ports_.size()), base, openError); }
    // Adds /dev/parport<n> (a number a removed port may have had).
    Port& addAs(int n, std::uint16_t base, int openError = 0)
    {
        Port& p = ports_.emplace_back();
        p.entry = {QStringLiteral("parport%1").arg(n), QStringLiteral("/dev/parport%1").arg(n), base};
        p.openError = openError;
        return p;
    }
    Port& port(int n) { return ports_.at(static_cast<std::size_t>(n)); }

    bool rawAllowed = false;
    std::array<std::uint8_t, 65536> rawBytes{};
    long rawOuts = 0;

    std::vector<ParportEntry> ports() override
    {
        std::vector<ParportEntry> list;
        for (const Port& p : ports_) {
            if (!p.removed)
                list.push_back(p.entry);
        }
        return list;
    }
    std::optional<std::uint16_t> baseOf(const QString& name) override
    {
        ++baseLookups;
        for (const Port& p : ports_) {
            if (!p.removed && p.entry.name == name)
                return p.entry.base;
        }
        return std::nullopt;
    }
    long baseLookups = 0;
    int open(const QString& device, int& handle) override
    {
        for (std::size_t n = 0; n < ports_.size(); ++n) {
            Port& p = ports_[n];
            if (p.entry.device != device || p.removed)
                continue;
            if (p.openError)
                return p.openError;
            if (p.open)
                return EBUSY; // claimed already
            p.open = true;
            ++p.opens;
            handle = static_cast<int>(n);
            return 0;
        }
        return ENOENT;
    }
    void close(int handle) override
    {
        if (handle >= 0 && static_cast<std::size_t>(handle) < ports_.size())
            ports_[static_cast<std::size_t>(handle)].open = false;
    }
    int read(int handle, int reg, std::uint8_t& value) override
    {
        Port& p = ports_[static_cast<std::size_t>(handle)];
        ++p.reads;
        if (p.accessError)
            return p.accessError;
        value = p.removed ? 0 : p.regs[static_cast<std::size_t>(reg)];
        return 0;
    }
    int write(int handle, int reg, std::uint8_t value) override
    {
        Port& p = ports_[static_cast<std::size_t>(handle)];
        ++p.writes;
        if (p.accessError)
            return p.accessError;
        if (reg != 1 && !p.removed)
            p.regs[static_cast<std::size_t>(reg)] = value;
        return 0;
    }
    bool rawAccess(std::uint16_t) override { return rawAllowed; }
    std::uint8_t rawIn(std::uint16_t address) override { return rawBytes[address]; }
    void rawOut(std::uint16_t address, std::uint8_t value) override
    {
        ++rawOuts;
        rawBytes[address] = value;
    }

private:
    std::deque<Port> ports_;
};

} // namespace zendrell
