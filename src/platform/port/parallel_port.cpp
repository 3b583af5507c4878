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

ParallelPort::ParallelPort(ParportSystem& system, ParportEntry entry, int handle)
    : system_(system), entry_(std::move(entry)), handle_(handle)
{
}

ParallelPort::~ParallelPort() { closeHandle(); }

void ParallelPort::closeHandle()
{
    if (handle_ >= 0)
        system_.close(handle_);
    handle_ = -1;
}

std::uint8_t ParallelPort::in(int reg)
{
    auto& last = last_[static_cast<std::size_t>(reg)];
    if (handle_ < 0)
        return last;
    std::uint8_t raw = 0;
    const int err = system_.read(handle_, reg, raw);
    if (err != 0) {
        trouble(err);
        return last;
    }
    if (failing())
        setFailure({});
    last = raw;
    return last;
}

void ParallelPort::out(int reg, std::uint8_t value)
{
    if (reg == StatusRegister)
        return; // read-only in the hardware
    last_[static_cast<std::size_t>(reg)] = value;
    if (handle_ < 0)
        return;
    const int err = system_.write(handle_, reg, value);
    if (err != 0) {
        trouble(err);
        return;
    }
    if (failing())
        setFailure({});
}

void ParallelPort::check()
{
    if (handle_ >= 0) {
        if (system_.baseOf(entry_.name) == entry_.base)
            return;
        // The kernel dropped the port; its handle reaches nothing any more,
        // and holding it would keep the port's number taken.
        closeHandle();
        setFailure(QStringLiteral("%1: the port was removed; looking for a port at 0x%2 again")
                       .arg(entry_.device)
                       .arg(entry_.base, 0, 16));
    }
    findAgain();
}

void ParallelPort::findAgain()
{
    for (const ParportEntry& p : system_.ports()) {
        if (p.base != entry_.base)
            continue;
        int handle = -1;
        const int err = system_.open(p.device, handle);
        if (err != 0) {
            setFailure(QStringLiteral("%1: %2").arg(p.device, errnoText(err)));
            return;
        }
        // The name may have been given to another port between the listing
        // and the claim: the claimed port must have our address.
        if (system_.baseOf(p.name) != entry_.base) {
            system_.close(handle);
            return;
        }
        entry_ = p;
        handle_ = handle;
        setFailure({});
        return;
    }
}

void ParallelPort::trouble(int err)
{
    if (portGone(err))
        closeHandle(); // check() looks for the port again by its address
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
