#include "port_claim.h"

#include "simulated_port_place.h"

#include "base/errno_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

PortClaim::PortClaim(QString portPath, QString lockPath, uid_t owner)
    : portPath_(std::move(portPath)),
      lockPath_(std::move(lockPath)),
      encodedLockPath_(QFile::encodeName(lockPath_)),
      owner_(owner)
{
}

PortClaim::~PortClaim() { release(); }

void PortClaim::release()
{
    if (fd_ >= 0)
        ::close(fd_); // drops the lock
    fd_ = -1;
    held_ = false;
}

bool PortClaim::stillHeld() const
{
    struct stat st {};
    return held_ && ::lstat(encodedLockPath_.constData(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

bool PortClaim::openLockFile()
{
    const int fd = ::open(encodedLockPath_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = QStringLiteral("cannot open %1: %2").arg(lockPath_, errnoText(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem_ = QStringLiteral("cannot use %1: %2").arg(lockPath_, errnoText(errno));
        ::close(fd);
        return false;
    }
    const QString fileProblem = privateFileProblem(lockPath_, st, owner_);
    if (!fileProblem.isEmpty()) {
        problem_ = fileProblem;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
}

bool PortClaim::take()
{
    if (stillHeld())
        return true;
    // A lock file that was deleted or replaced claims nothing any more: the
    // one at the path counts. Another process may replace it between our
    // open and our lock; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        struct stat st {};
        const bool samePath = fd_ >= 0 && ::lstat(encodedLockPath_.constData(), &st) == 0 && st.st_dev == dev_
                              && st.st_ino == ino_;
        if (!samePath) {
            release();
            if (!openLockFile())
                return false;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            problem_ = errno == EWOULDBLOCK ? inUse()
                                            : QStringLiteral("cannot lock %1: %2").arg(lockPath_, errnoText(errno));
            return false;
        }
        held_ = true;
        if (!stillHeld()) {
            release();
            continue;
        }
        // Who holds the port, for the others to tell their users. Where it
        // cannot be written the claim holds all the same; they just cannot
        // name us.
        const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
        const bool named = ::ftruncate(fd_, 0) == 0
                           && ::pwrite(fd_, pid.constData(), static_cast<std::size_t>(pid.size()), 0) == pid.size();
        (void)named;
        problem_.clear();
        return true;
    }
    problem_ = QStringLiteral("cannot lock %1: it keeps changing").arg(lockPath_);
    return false;
}

QString PortClaim::inUse() const
{
    char text[32] = {};
    const ssize_t got = ::pread(fd_, text, sizeof text - 1, 0);
    bool ok = false;
    const qint64 pid = got > 0 ? QByteArray(text, got).trimmed().toLongLong(&ok) : 0;
    if (ok && pid > 0)
        return QStringLiteral("%1 is in use by process %2").arg(portPath_).arg(pid);
    return QStringLiteral("%1 is in use by another process").arg(portPath_);
}

} // namespace zendrell
