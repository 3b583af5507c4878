/*
 * Gives register access to a parallel port, either through a driver handle that can be lost and
 * won back or through raw I/O at a base address. With the handle, each access first makes sure
 * that one is open, reopening it if the wait is over, and its outcome sets or clears the failure
 * text. Reads and writes share the remembered bytes, so callers always get a value.
 */
#include "parallel_port.h"

#include "base/errno_text.h"

#include <cerrno>

namespace zendrell {

namespace {

// Errors after which the handle is of no more use: the port or its driver
// went away. Others (EIO) may pass, so the handle is kept and tried again.
bool portGone(int err)
{
    return err == ENODEV || err == ENXIO || err == EBADF || err == ENOENT;
}

} // namespace

ParallelPort::ParallelPort(ParportSystem& system, const Clock& clock, ParportEntry entry, int handle)
    : system_(system), clock_(clock), entry_(std::move(entry)), handle_(handle)
{
}

ParallelPort::~ParallelPort()
{
    if (handle_ >= 0)
        system_.close(handle_);
}

std::uint8_t ParallelPort::in(int reg)
{
    auto& last = last_[static_cast<std::size_t>(reg)];
    if (handle_ >= 0 || reopenWhenDue()) {
        std::uint8_t raw = 0;
        const int err = system_.read(handle_, reg, raw);
        if (err == 0) {
            if (failing())
                setFailure({});
            last = raw;
            return last;
        }
        trouble(err);
    }
    return last;
}

void ParallelPort::out(int reg, std::uint8_t value)
{
    if (reg == StatusRegister)
        return; // read-only in the hardware
    // Stored before the write is tried, so a failed read of this register later answers with what
    // was last asked for.
    last_[static_cast<std::size_t>(reg)] = value;
    if (handle_ >= 0 || reopenWhenDue()) {
        const int err = system_.write(handle_, reg, value);
        if (err == 0) {
            if (failing())
                setFailure({});
            return;
        }
        trouble(err);
    }
}

bool ParallelPort::reopenWhenDue()
{
    const std::int64_t now = clock_.monotonicMs();
    if (now < nextReopenMs_)
        return false;
    // Set before the attempt, so a failed open waits out the interval too.
    nextReopenMs_ = now + kReopenIntervalMs;
    int handle = -1;
    if (system_.open(entry_.device, handle) != 0)
        return false;
    handle_ = handle;
    return true;
}

void ParallelPort::trouble(int err)
{
    if (portGone(err)) {
        // Needs an open handle. Setting it to -1 afterwards sends later accesses to the reopening
        // path and keeps the destructor from closing it twice.
        system_.close(handle_);
        handle_ = -1;
        nextReopenMs_ = clock_.monotonicMs() + kReopenIntervalMs;
    }
    if (!failing())
        setFailure(QStringLiteral("%1: %2").arg(entry_.device, errnoText(err)));
}

std::uint8_t RawIoPort::in(int reg)
{
    return system_.rawIn(static_cast<std::uint16_t>(base_ + reg));
}

void RawIoPort::out(int reg, std::uint8_t value)
{
    if (reg != StatusRegister)
        system_.rawOut(static_cast<std::uint16_t>(base_ + reg), value);
}

} // namespace zendrell
