#pragma once

#include "host/clock.h"
#include "port_backend.h"
#include "port_claim.h"
#include "simulated_port_place.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace zendrell {

// A parallel port that does not exist: its data, status and control registers
// are the three bytes of a file (see SimulatedPortPlace), so that other
// processes can drive the input pins and watch the data lines.
//
// The file is also mapped into memory, so that a read is a load and a write
// of the value the file already holds is nothing (a pread or pwrite of one
// byte costs a system call, which at a hundred accesses a scan was most of a
// scan's time); a change is one pwrite, which a watcher of the file sees.
// Where the file cannot be mapped, each access is one pread or pwrite on a
// descriptor opened once. A truncation to
// nothing is noticed at the access that meets it (MappedPageGuard), a file
// too short for the status register at the read that meets it (a status of 0
// is checked against the file's length), any other short file at the next
// check, which restores its bytes. Every 250 ms of the clock (and at once on a short read or write) a stat
// checks that the path still names the open file with its three bytes; a file
// that was deleted, replaced or truncated is recreated or repaired keeping the
// current register values. Where the file cannot be used the registers live
// in memory and failing() says why; only a check ends a failure.
//
// A controller's port is its alone while it runs (Role::Controller, see
// PortClaim): a second controller on the same port is told who has it,
// keeps its registers in memory, writes nothing to the file, and takes the
// port over at a check once the first has let it go. zendrell-port only
// drives the input pins and works beside a controller (Role::PinDriver).
class SimulatedPort final : public PortBackend {
public:
    static constexpr std::int64_t kCheckIntervalMs = 250;

    enum class Role { Controller, PinDriver };

    SimulatedPort(std::uint16_t base, SimulatedPortPlace place, const Clock& clock, Role role = Role::Controller);
    ~SimulatedPort() override;
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    // The common case inline and without calls (the check not due, the
    // file mapped and whole); the rest in inSlowly() and outSlowly().
    std::uint8_t in(int reg) override
    {
        if (notDueTicks_.covers(Clock::accessTicks()) && map_) [[likely]] {
            const std::uint8_t b = map_[reg];
            // A file cut short reads 0 beyond its end, within the mapped
            // page: a 0 is looked into out of line (inMapped).
            if (b != 0 && !mapLost_.load(std::memory_order_relaxed)) [[likely]] {
                regs_[static_cast<std::size_t>(reg)] = b;
                return b;
            }
            return inMapped(reg, b);
        }
        return inSlowly(reg);
    }

    void out(int reg, std::uint8_t value) override
    {
        // The file holds it already: no write, so that a watcher of the file
        // (inotify) hears of each change, and only of changes.
        if (notDueTicks_.covers(Clock::accessTicks()) && map_ && map_[reg] == value
            && !mapLost_.load(std::memory_order_relaxed)) [[likely]] {
            regs_[static_cast<std::size_t>(reg)] = value;
            return;
        }
        outSlowly(reg, value);
    }

    // Sets one input pin (10, 11, 12, 13 or 15; true = high) in the status
    // register, applying the hardware's inversion of pin 11. Returns false for
    // a pin that is not an input.
    bool setPinLevel(int pin, bool high);

    std::uint16_t base() const { return base_; }
    // The register file's path (whether or not it is in use).
    const QString& path() const { return path_; }
    // True while the registers live in the file rather than only in memory.
    bool usesFile() const { return fd_ >= 0; }

private:
    // Checks the file (and the claim) now; the accesses call it every 250 ms.
    void check();
    // An access as it is in full, the check first when it is due.
    std::uint8_t inSlowly(int reg);
    // A 0 read from the mapped file, or a read after the mapping was lost:
    // a status of 0 is taken only from a file that holds it.
    std::uint8_t inMapped(int reg, std::uint8_t b);
    void outSlowly(int reg, std::uint8_t value);
    void checkWhenDue()
    {
        // Surely not due yet: the tick counter says so without a clock read.
        if (notDueTicks_.covers(Clock::accessTicks())) [[likely]]
            return;
        if (clock_.monotonicMs() >= nextCheckMs_)
            check();
        else
            notDueTicks_ = clock_.monotonicMsBelow(nextCheckMs_);
    }
    // Keeps or takes the controller's claim; where that fails the file is
    // let go and failing() says who has the port.
    bool holdClaim();
    std::uint8_t readAfterTrouble(int reg);
    // True when the open file is long enough to hold the register.
    bool fileHolds(int reg) const;
    void writeAfterTrouble(int reg);
    // Opens the file at the path, creating it when missing. `adopt` says that
    // the registers in memory are current and go into the file found; otherwise
    // the file's bytes are taken.
    void openFile(bool adopt);
    int createFile();
    void closeFile();
    // Maps the open file (or leaves map_ null: then reads and writes serve).
    void mapFile();
    void unmapFile();
    // Puts the register bytes at and beyond `from` into the file.
    bool restoreFrom(off_t from);

    std::uint16_t base_;
    SimulatedPortPlace place_;
    QString path_;
    QByteArray encodedPath_;
    const Clock& clock_;
    int fd_ = -1;
    volatile std::uint8_t* map_ = nullptr;
    // Raised by MappedPageGuard when the mapped file was truncated under us.
    std::atomic<bool> mapLost_{false};
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::int64_t nextCheckMs_ = 0;
    // Ticks in which the clock reads before nextCheckMs_ (Clock::monotonicMsBelow).
    TickSpan notDueTicks_;
    std::array<std::uint8_t, 3> regs_;
    std::optional<PortClaim> claim_;
};

} // namespace zendrell
