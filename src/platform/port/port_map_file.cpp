/*
 * Finds the port map, reads it under ownership, mode and size checks, and hands its text to
 * parsePortMap. loadPortMap first settles on a single path, then readTrusted yields either that
 * file's text or an error. A refused file ends the load: the search does not go on to the next
 * place.
 */
#include "port_map_file.h"

#include "base/errno_text.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

// A port map holds a few ports of a dozen keys each.
constexpr qint64 MaxPortMapBytes = 64 * 1024;

// Reads the file at `path` into `text`, or says why it is refused.
bool readTrusted(const QString& path, QString& text, QString& error)
{
    const QByteArray local = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the file type check below then refuses both.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = QStringLiteral("cannot read the port map %1: %2").arg(path, errnoText(errno));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("the port map %1 is no regular file").arg(path);
        ok = false;
    } else if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        // Whoever owns it decides what the controller's outputs drive.
        error = QStringLiteral("the port map %1 belongs to another user: not used").arg(path);
        ok = false;
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        error = QStringLiteral("the port map %1 can be written by others: chmod go-w %1").arg(path);
        ok = false;
    }
    QByteArray bytes;
    if (ok) {
        // The file checked is the file read: from the same descriptor.
        bytes.resize(MaxPortMapBytes + 1);
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = QStringLiteral("cannot read the port map %1: %2").arg(path, errnoText(errno));
                ok = false;
            }
            if (n <= 0 || (got += n) == bytes.size())
                break;
        }
        bytes.truncate(got);
        // The buffer is one byte longer than the limit, so a file of 65536 bytes passes and any
        // longer one shows as 65537.
        if (ok && got > MaxPortMapBytes) {
            error = QStringLiteral("the port map %1 is too large for a port map").arg(path);
            ok = false;
        }
    }
    ::close(fd);
    if (!ok)
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

} // namespace

QStringList portMapPlaces(const QString& configFolder)
{
    QStringList places;
    // With an empty folder the path would be relative to the current directory.
    if (!configFolder.isEmpty())
        places << QDir(configFolder).filePath(QStringLiteral("zendrell/ports.conf"));
    places << QStringLiteral("/etc/zendrell/ports.conf");
    return places;
}

PortMapLoad loadPortMap(const std::optional<QString>& explicitPath, const QStringList& places)
{
    PortMapLoad load;
    if (explicitPath) {
        load.path = *explicitPath;
    } else {
        for (const QString& place : places) {
            struct stat st {};
            // Only ENOENT moves the search on. A place that fails otherwise, say with EACCES, is
            // still chosen, so that the next place's map does not silently stand in for it.
            if (::stat(QFile::encodeName(place).constData(), &st) == 0 || errno != ENOENT) {
                load.path = place;
                break;
            }
        }
        // Finding no map is no failure: path and errors stay empty and failed stays false.
        if (load.path.isEmpty())
            return load;
    }
    QString text;
    QString error;
    if (!readTrusted(load.path, text, error)) {
        load.errors << error;
        load.failed = true;
        return load;
    }
    // Faulty lines leave failed false, so a caller must look at errors as well.
    PortMapParse parse = parsePortMap(text, load.path);
    load.map = std::move(parse.map);
    load.errors = std::move(parse.errors);
    return load;
}

} // namespace zendrell
