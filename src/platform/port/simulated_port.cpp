#include "simulated_port.h"

#include "base/errno_text.h"
#include "base/input_pins.h"
#include "mapped_page_guard.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace zendrell {

SimulatedPort::SimulatedPort(std::uint16_t base, SimulatedPortPlace place, const Clock& clock, Role role)
    : base_(base),
      place_(std::move(place)),
      path_(place_.fileFor(base)),
      encodedPath_(QFile::encodeName(path_)),
      clock_(clock),
      regs_{0, StatusAllPinsLow, 0}
{
    if (role == Role::Controller)
        claim_.emplace(path_, place_.lockFileFor(base), place_.owner);
    nextCheckMs_ = clock_.monotonicMs() + kCheckIntervalMs;
    if (holdClaim())
        openFile(false);
}

SimulatedPort::~SimulatedPort() { closeFile(); }

void SimulatedPort::mapFile()
{
    unmapFile();
    void* page = ::mmap(nullptr, 3, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED)
        return;
    mapLost_.store(false);
    if (!MappedPageGuard::watch(page, &mapLost_)) {
        ::munmap(page, 3);
        return;
    }
    map_ = static_cast<volatile std::uint8_t*>(page);
}

void SimulatedPort::unmapFile()
{
    if (!map_)
        return;
    void* page = const_cast<std::uint8_t*>(map_);
    MappedPageGuard::unwatch(page);
    ::munmap(page, 3);
    map_ = nullptr;
    mapLost_.store(false);
}

void SimulatedPort::closeFile()
{
    unmapFile();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool SimulatedPort::setPinLevel(int pin, bool high)
{
    const std::optional<InputPin> p = inputPinAt(pin);
    if (!p)
        return false;
    out(StatusRegister, withPinLevel(in(StatusRegister), *p, high));
    return true;
}

bool SimulatedPort::holdClaim()
{
    if (!claim_ || claim_->stillHeld())
        return true;
    const QString folderProblem = ensurePrivateFolder(place_.folder, place_.owner);
    if (folderProblem.isEmpty() && claim_->take())
        return true;
    closeFile();
    setFailure(folderProblem.isEmpty() ? claim_->problem() : folderProblem);
    return false;
}

std::uint8_t SimulatedPort::inSlowly(int reg)
{
    checkWhenDue();
    std::uint8_t b;
    if (map_)
        return inMapped(reg, map_[reg]);
    if (fd_ >= 0 && ::pread(fd_, &b, 1, reg) == 1) {
        regs_[static_cast<std::size_t>(reg)] = b;
        return b;
    }
    return readAfterTrouble(reg);
}

std::uint8_t SimulatedPort::inMapped(int reg, std::uint8_t b)
{
    if (!mapLost_.load(std::memory_order_relaxed) && (b != 0 || reg != StatusRegister || fileHolds(reg))) {
        regs_[static_cast<std::size_t>(reg)] = b;
        return b;
    }
    return readAfterTrouble(reg);
}

void SimulatedPort::outSlowly(int reg, std::uint8_t value)
{
    checkWhenDue();
    regs_[static_cast<std::size_t>(reg)] = value;
    if (map_ && map_[reg] == value && !mapLost_.load(std::memory_order_relaxed))
        return;
    if (fd_ >= 0 && ::pwrite(fd_, &value, 1, reg) == 1)
        return;
    writeAfterTrouble(reg);
}

void SimulatedPort::check()
{
    nextCheckMs_ = clock_.monotonicMs() + kCheckIntervalMs;
    notDueTicks_ = {};
    if (!holdClaim())
        return;
    struct stat st {};
    if (fd_ >= 0 && ::lstat(encodedPath_.constData(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
        // Still our file, unless it was given to another user, opened to
        // others or linked elsewhere meanwhile: then it is let go as a file
        // met at opening would be.
        const QString fileProblem = privateFileProblem(path_, st, place_.owner);
        if (!fileProblem.isEmpty()) {
            closeFile();
            setFailure(fileProblem);
            return;
        }
        // A truncation lost the bytes beyond the file's new end.
        if (st.st_size < 3 && !restoreFrom(st.st_size))
            return;
        // Truncated to nothing under the mapping: map the repaired file again.
        if (mapLost_.load() || !map_)
            mapFile();
        if (failing())
            setFailure({});
        return;
    }
    // Deleted, replaced, or never opened: find or make the file at the path.
    openFile(fd_ >= 0 || failing());
}

bool SimulatedPort::fileHolds(int reg) const
{
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && st.st_size > reg;
}

std::uint8_t SimulatedPort::readAfterTrouble(int reg)
{
    // A short read means the file shrank or broke: check at once, then try
    // once more. Where the check cannot help, the register in memory answers.
    if (fd_ < 0)
        return regs_[static_cast<std::size_t>(reg)];
    // While failing, the regular check retries; no check per access.
    if (!failing())
        check();
    std::uint8_t b;
    const ssize_t got = fd_ >= 0 ? ::pread(fd_, &b, 1, reg) : -1;
    if (got == 1) {
        regs_[static_cast<std::size_t>(reg)] = b;
        return b;
    }
    if (fd_ >= 0 && !failing()) {
        setFailure(got == 0 ? QStringLiteral("cannot read %1: the file is too short").arg(path_)
                            : QStringLiteral("cannot read %1: %2").arg(path_, errnoText(errno)));
    }
    return regs_[static_cast<std::size_t>(reg)];
}

void SimulatedPort::writeAfterTrouble(int reg)
{
    if (fd_ < 0)
        return;
    const int err = errno;
    if (!failing())
        check();
    if (fd_ >= 0 && ::pwrite(fd_, &regs_[static_cast<std::size_t>(reg)], 1, reg) == 1)
        return;
    if (!failing())
        setFailure(QStringLiteral("cannot write %1: %2").arg(path_, errnoText(err ? err : EIO)));
}

bool SimulatedPort::restoreFrom(off_t from)
{
    const auto n = static_cast<std::size_t>(3 - from);
    if (::pwrite(fd_, regs_.data() + from, n, from) == static_cast<ssize_t>(n))
        return true;
    setFailure(QStringLiteral("cannot write %1: %2").arg(path_, errnoText(errno)));
    return false;
}

void SimulatedPort::openFile(bool adopt)
{
    const QString folderProblem = ensurePrivateFolder(place_.folder, place_.owner);
    if (!folderProblem.isEmpty()) {
        setFailure(folderProblem);
        return;
    }
    // Another process may create or delete the file between our steps; a few
    // rounds settle it.
    for (int round = 0; round < 3; ++round) {
        bool created = false;
        int fd = ::open(encodedPath_.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            fd = createFile();
            if (fd == -2)
                continue; // someone else made it meanwhile: open theirs
            if (fd < 0)
                return;
            created = true;
        }
        if (fd < 0) {
            // O_NOFOLLOW: a symbolic link at the path is refused, never followed.
            setFailure(errno == ELOOP ? QStringLiteral("cannot use %1: it is a symbolic link, which is never followed").arg(path_)
                                      : QStringLiteral("cannot open %1: %2").arg(path_, errnoText(errno)));
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            setFailure(QStringLiteral("cannot use %1: %2").arg(path_, errnoText(errno)));
            ::close(fd);
            return;
        }
        const QString fileProblem = privateFileProblem(path_, st, place_.owner);
        if (!fileProblem.isEmpty()) {
            ::close(fd);
            setFailure(fileProblem);
            return;
        }
        closeFile();
        fd_ = fd;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        if (!created) {
            // An existing file: its input pins are current. Our outputs are
            // current too when we had a file before (adopt); a first open
            // takes the data and control bytes the file holds.
            std::array<std::uint8_t, 3> bytes = regs_;
            const ssize_t got = ::pread(fd_, bytes.data(), 3, 0);
            const off_t have = got < 0 ? 0 : static_cast<off_t>(got);
            regs_[StatusRegister] = have > StatusRegister ? bytes[StatusRegister] : regs_[StatusRegister];
            if (adopt) {
                if (::pwrite(fd_, &regs_[DataRegister], 1, DataRegister) != 1
                    || ::pwrite(fd_, &regs_[ControlRegister], 1, ControlRegister) != 1) {
                    setFailure(QStringLiteral("cannot write %1: %2").arg(path_, errnoText(errno)));
                    return;
                }
            } else {
                for (int r : {DataRegister, ControlRegister}) {
                    if (have > r)
                        regs_[static_cast<std::size_t>(r)] = bytes[static_cast<std::size_t>(r)];
                }
            }
            if (have < 3 && !restoreFrom(have))
                return;
        }
        mapFile();
        if (failing())
            setFailure({});
        return;
    }
    setFailure(QStringLiteral("cannot create %1: it keeps changing").arg(path_));
}

int SimulatedPort::createFile()
{
    // Written whole under a temporary name, then linked into place: a reader
    // never sees a short file, and of two creators only one wins (link fails
    // with EEXIST for the other).
    QByteArray temp = QFile::encodeName(place_.folder) + "/.port-" + QByteArray::number(base_) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setFailure(QStringLiteral("cannot create %1: %2").arg(path_, errnoText(errno)));
        return -1;
    }
    const bool written = ::fchmod(fd, 0600) == 0 && ::pwrite(fd, regs_.data(), 3, 0) == 3;
    const int writeErr = errno;
    const int linked = written ? ::link(temp.constData(), encodedPath_.constData()) : -1;
    const int linkErr = errno;
    ::unlink(temp.constData());
    if (linked == 0)
        return fd;
    ::close(fd);
    if (written && linkErr == EEXIST)
        return -2;
    setFailure(QStringLiteral("cannot create %1: %2").arg(path_, errnoText(written ? linkErr : writeErr)));
    return -1;
}

} // namespace zendrell
