/*
 * Gives each port address in use an entry with its own backend and status, and passes register
 * accesses to that backend. The backend is a mapped port if the port map names one, otherwise a
 * real parallel port or raw I/O, and the simulated port when none of these can be had. selectBase
 * makes one entry the current one, while elsewhereIn and elsewhereOut find or open the entry that
 * covers an address. Backends report changes through healthChanged, which updates the entry's
 * status and calls the owner's callbacks; once watchPorts has been called, a timer also runs their
 * regular checks.
 */
#include "linux_port.h"

#include "parallel_port.h"
#include "simulated_port.h"

#include "base/errno_text.h"

#include <cerrno>
#include <optional>
#include <variant>

namespace zendrell {

namespace {

// Errors that mean the device node or its driver is missing, rather than
// being refused to us.
bool nodeMissing(int err) { return err == ENOENT || err == ENODEV || err == ENXIO; }

QString fixFor(int err, const QString& device)
{
    if (err == EACCES || err == EPERM)
        return QStringLiteral("add your user to the group that owns %1 (usually lp) and log in again").arg(device);
    if (err == EBUSY)
        return QStringLiteral("another program or driver holds %1 (the printer driver lp can be unloaded with "
                              "\"sudo modprobe -r lp\")").arg(device);
    if (nodeMissing(err))
        return QStringLiteral("load the ppdev module (\"sudo modprobe ppdev\")");
    // An error without a known remedy gives an empty text, so the status then shows a reason but
    // no fix.
    return {};
}

} // namespace

LinuxPort::LinuxPort(const Clock& clock, ParportSystem& system, SimulatedPortPlace place)
    : clock_(clock), system_(system), place_(std::move(place))
{
}

LinuxPort::~LinuxPort() = default;

// Until the first selectBase there is no selected entry, and none_ stands in for its status.
const PortStatus& LinuxPort::status() const { return selected_ ? selected_->status : none_; }

SimulatedPort* LinuxPort::selectedSimulatedPort() const { return selected_ ? selected_->simulated : nullptr; }

LinuxPort::Entry* LinuxPort::find(std::uint16_t base)
{
    for (auto& e : entries_) {
        if (e->base == base)
            return e.get();
    }
    return nullptr;
}

// Callers must have tried find(base) first, since nothing here stops a second entry for the same
// base. Entries are held by pointer, so the reference returned, and the one the healthChanged
// callback captures, stay valid when entries_ grows.
LinuxPort::Entry& LinuxPort::openEntry(std::uint16_t base)
{
    auto entry = std::make_unique<Entry>();
    entry->base = base;
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    choose(e);
    return e;
}

// Picks the backend for a new entry, or again for one that is on the simulated port. The choice is
// made in local variables and put into the entry at the end, so that the old simulated port can
// still be taken over if no real port is found.
void LinuxPort::choose(Entry& e)
{
    PortBackend* const old = e.backend.get();
    PortStatus status;
    status.address = e.base;
    std::unique_ptr<PortBackend> backend;
    ParallelPort* parallel = nullptr;
    SimulatedPort* simulated = nullptr;
    MappedPort* mapped = nullptr;

    // A faulty entry, whatever backend it meant, falls back to the simulated port.
    if (const PortMapEntry* entry = map_.find(e.base);
        entry && (!entry->error.isEmpty() || !std::holds_alternative<ParallelPortConfig>(entry->config))) {
        // The error is looked at before the configuration, so no port is made from a faulty entry.
        if (!entry->error.isEmpty()) {
            status.reason = entry->error;
        } else if (makeMapped_) {
            MappedPortOpening opening = makeMapped_(*entry);
            if (opening.port) {
                status.backend = PortStatus::Backend::Mapped;
                // The description and the raw pointer are taken before the move, which leaves
                // opening.port empty.
                status.device = opening.port->description();
                mapped = opening.port.get();
                backend = std::move(opening.port);
            } else {
                status.reason = opening.reason;
                status.fix = opening.fix;
            }
        } else {
            status.reason = QStringLiteral("%1:%2: no backend of this kind here").arg(entry->fileName).arg(entry->line);
        }
    } else {
        // Reached when the map has no entry for this base, or a faultless one that asks for a
        // parallel port.
        backend = chooseParallel(e, status, parallel);
    }

    if (!backend) {
        // The simulated port already in use for this address stays, with its
        // registers, when no real port can be had either.
        if (e.simulated) {
            backend = std::move(e.backend);
            simulated = e.simulated;
        } else {
            auto sim = std::make_unique<SimulatedPort>(e.base, place_, clock_);
            simulated = sim.get();
            backend = std::move(sim);
        }
        // Only the backend and device are set here; the reason and fix found above stay, to tell
        // why the port is simulated.
        status.backend = PortStatus::Backend::Simulated;
        status.device = simulated->path();
    }

    const bool kept = backend.get() == old;
    // Must be read before e.status is replaced below. A kept backend that was already failing is
    // not reported as a new fault.
    const bool wasFailing = kept && e.status.failing;
    e.backend = std::move(backend);
    e.parallel = parallel;
    e.mapped = mapped;
    e.simulated = simulated;
    // If this entry's old backend was the current one, the cached pointers must follow to the new
    // one. When the backend was replaced, old points to a destroyed object by now, so it may be
    // compared but not dereferenced.
    if (old && backend_ == old) {
        backend_ = e.backend.get();
        simulated_ = e.simulated;
    }
    e.status = status;
    e.backend->healthChanged = [this, &e] { healthChanged(e); };
    // The callback was only just attached, so a failure from while the backend was being opened is
    // fetched here.
    e.status.failing = e.backend->failing();
    e.status.failure = e.backend->failure();
    if (e.status.failing && !wasFailing && onFault)
        onFault(QStringLiteral("Port %1 failing: %2").arg(e.base).arg(e.status.failure));
}

// Returns null, with the reason in status, when no real port can be had. It sets parallel only for
// a port opened through its device, so checkPorts passes over a raw I/O port.
std::unique_ptr<PortBackend> LinuxPort::chooseParallel(Entry& e, PortStatus& status, ParallelPort*& parallel)
{
    std::unique_ptr<PortBackend> backend;
    std::optional<ParportEntry> found;
    for (const ParportEntry& p : system_.ports()) {
        if (p.base == e.base) {
            found = p;
            break;
        }
    }
    if (!found) {
        status.reason = QStringLiteral("no parallel port with this address");
    } else {
        int handle = -1;
        // The kind of error decides what follows: a missing node or driver may lead to raw I/O,
        // while a busy or refused port does not, so raw I/O is not used to get around another
        // program's claim.
        const int err = system_.open(found->device, handle);
        if (err == 0) {
            status.backend = PortStatus::Backend::ParallelPort;
            status.device = found->device;
            auto port = std::make_unique<ParallelPort>(system_, *found, handle);
            parallel = port.get();
            backend = std::move(port);
        } else if (nodeMissing(err) && system_.rawAccess(e.base)) {
            // The kernel knows the port but ppdev is not there; this process
            // may use the I/O ports directly (it was not given that right by us).
            status.backend = PortStatus::Backend::RawIo;
            status.device = found->name;
            backend = std::make_unique<RawIoPort>(system_, e.base);
        } else {
            status.reason = QStringLiteral("%1: %2").arg(found->device, errnoText(err));
            status.fix = fixFor(err, found->device);
        }
    }

    return backend;
}

// Only an entry on the simulated port is chosen again; a real or mapped backend is kept, even when
// it is failing.
void LinuxPort::selectBase(std::uint16_t base)
{
    Entry* e = find(base);
    if (!e)
        e = &openEntry(base);
    else if (e->status.backend == PortStatus::Backend::Simulated)
        choose(*e); // the real port may have become available since
    // The pointers are taken after choose, which may have replaced the backend.
    selected_ = e;
    base_ = base;
    backend_ = e->backend.get();
    simulated_ = e->simulated;
    if (onStatusChanged)
        onStatusChanged(e->status);
}

void LinuxPort::setPortMap(PortMap map, MappedPortMaker maker)
{
    // Entries that are already open keep their backends; the new map counts only when an entry is
    // opened or chosen again.
    map_ = std::move(map);
    makeMapped_ = std::move(maker);
}

void LinuxPort::watchPorts(TimerService& timers)
{
    watch_ = timers.createTimer([this] { checkPorts(); });
    watch_->setInterval(ParallelPort::kCheckIntervalMs);
    watch_->setEnabled(true);
}

void LinuxPort::checkPorts()
{
    // All open entries are checked, not just the selected one. Raw I/O and simulated ports have
    // neither pointer set and are skipped.
    for (auto& e : entries_) {
        if (e->parallel)
            e->parallel->check();
        if (e->mapped)
            e->mapped->check();
    }
}

// Brings the entry's status in line with its backend. The old failing state is read first, so that
// a recovery is reported only when the port was failing before; a fault is reported on each call
// that finds the backend failing.
void LinuxPort::healthChanged(Entry& e)
{
    const bool wasFailing = e.status.failing;
    if (e.parallel)
        e.status.device = e.parallel->device(); // a port found again may have a new number
    if (e.mapped)
        e.status.device = e.mapped->description();
    e.status.failing = e.backend->failing();
    e.status.failure = e.backend->failure();
    if (e.status.failing && onFault)
        onFault(QStringLiteral("Port %1 failing: %2").arg(e.base).arg(e.status.failure));
    if (wasFailing && !e.status.failing && onRecovered)
        onRecovered(QStringLiteral("Port %1 works again").arg(e.base));
    if (&e == selected_ && onStatusChanged)
        onStatusChanged(e.status);
}

// Finds the entry whose three registers cover the address and sets reg to the register's number.
// For 0x37A it tries the bases 0x37A, 0x379 and 0x378; if only 0x378 is open, reg becomes 2.
LinuxPort::Entry& LinuxPort::entryFor(std::uint16_t address, int& reg)
{
    for (int k = 0; k < 3; ++k) {
        // Stops before address - k would drop below 0 and wrap around: address 1 tries the bases 1
        // and 0 only.
        if (address < k)
            break;
        if (Entry* e = find(static_cast<std::uint16_t>(address - k))) {
            reg = k;
            return *e;
        }
    }
    for (const ParportEntry& p : system_.ports()) {
        if (address >= p.base && address - p.base < 3) {
            reg = address - p.base;
            // This base is at most 2 below the address, so the loop above has already found no
            // entry for it and none is doubled.
            return openEntry(p.base);
        }
    }
    // No known port covers the address, so it becomes a base of its own; a later access to the
    // next address finds this entry with reg 1.
    reg = 0;
    return openEntry(address);
}

// The first access to an uncovered address opens an entry, and perhaps a device, before it reads;
// later ones only search the entries.
std::uint8_t LinuxPort::elsewhereIn(std::uint16_t address)
{
    int reg = 0;
    Entry& e = entryFor(address, reg);
    return e.backend->in(reg);
}

void LinuxPort::elsewhereOut(std::uint16_t address, std::uint8_t value)
{
    int reg = 0;
    Entry& e = entryFor(address, reg);
    e.backend->out(reg, value);
}

} // namespace zendrell
