#include "simulated_port_place.h"

#include "base/errno_text.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

QString modeText(mode_t mode) { return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0')); }

} // namespace

SimulatedPortPlace SimulatedPortPlace::standard()
{
    const uid_t uid = ::geteuid();
    return {standardFolder(std::getenv("XDG_RUNTIME_DIR"), uid), uid};
}

QString SimulatedPortPlace::standardFolder(const char* xdgRuntimeDir, uid_t uid)
{
    // A relative value means nothing fixed (it would follow the current
    // folder), so it counts as unset, as the XDG convention asks.
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/')
        return QFile::decodeName(xdgRuntimeDir) + QStringLiteral("/zendrell");
    return QStringLiteral("/tmp/zendrell-%1").arg(uid);
}

QString SimulatedPortPlace::fileFor(std::uint16_t base) const
{
    return folder + QStringLiteral("/port-%1").arg(base);
}

QString SimulatedPortPlace::lockFileFor(std::uint16_t base) const
{
    return fileFor(base) + QStringLiteral(".lock");
}

QString ensurePrivateFolder(const QString& folder, uid_t owner)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create %1: %2").arg(folder, errnoText(errno));
    struct stat st {};
    // lstat: a symbolic link planted in a shared folder such as /tmp must not
    // lead our files elsewhere.
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("cannot use %1: %2").arg(folder, errnoText(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("cannot use %1: not a folder").arg(folder);
    if (st.st_uid != owner)
        return QStringLiteral("cannot use %1: it belongs to another user").arg(folder);
    if (st.st_mode & 077)
        return QStringLiteral("cannot use %1: it is open to other users (mode %2, must be 0700)")
            .arg(folder, modeText(st.st_mode));
    return {};
}

QString privateFileProblem(const QString& path, const struct stat& st, uid_t owner)
{
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("cannot use %1: not a regular file").arg(path);
    if (st.st_uid != owner)
        return QStringLiteral("cannot use %1: it belongs to another user").arg(path);
    if (st.st_mode & 077)
        return QStringLiteral("cannot use %1: it is open to other users (mode %2, must be 0600)")
            .arg(path, modeText(st.st_mode));
    // A second name (a hard link) may lie outside the private folder, and
    // every write would reach the file there too.
    if (st.st_nlink > 1)
        return QStringLiteral("cannot use %1: it has another name (a hard link)").arg(path);
    return {};
}

} // namespace zendrell
