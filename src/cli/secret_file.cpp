/*
 * Opens a secret's file, checks the open descriptor's type, owner, mode and size in that order,
 * and reads it when these pass. The first failing step puts its message in error and clears ok, so
 * the descriptor is still closed before the result is decided.
 */
#include "secret_file.h"

#include "base/errno_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

constexpr qsizetype MaxSecretBytes = 4096;

} // namespace

std::optional<QByteArray> readSecretFile(const QString& name, QStringView what, QString& error)
{
    const QByteArray path = name.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the type check below then
    // refuses it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = QStringLiteral("cannot read the %1 file %2: %3").arg(what, name, errnoText(errno));
        return std::nullopt;
    }
    struct stat st {};
    QByteArray bytes;
    // fstat on fd examines the very file that is read, even if the name is pointed elsewhere
    // meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        error = QStringLiteral("the %1 file %2 is no regular file").arg(what, name);
    } else if (st.st_uid != ::geteuid()) {
        // Its owner could put another secret in, or read it.
        error = QStringLiteral("the %1 file %2 belongs to another user").arg(what, name);
        ok = false;
    } else if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
        error = QStringLiteral("the %1 file %2 can be %3 by others: chmod 600 %2")
                    .arg(what, name, st.st_mode & (S_IRGRP | S_IROTH) ? QStringLiteral("read") : QStringLiteral("written"));
        ok = false;
    } else if (st.st_size > MaxSecretBytes) {
        error = QStringLiteral("the %1 file %2 is too long for a %1").arg(what, name);
        ok = false;
    } else {
        bytes.resize(MaxSecretBytes + 1);
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = QStringLiteral("cannot read the %1 file %2: %3").arg(what, name, errnoText(errno));
                ok = false;
            }
            // A failed read leaves got unchanged. After 4096 bytes, one more read has room for a
            // byte and returns 0 at the file's end.
            if (n <= 0 || (got += n) == bytes.size())
                break;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    // The file's one line, without its line break.
    const qsizetype newline = bytes.indexOf('\n');
    if (newline >= 0)
        bytes.truncate(newline);
    // "abc\r\n" is "abc\r" by now and ends as "abc". An empty file gives an empty array, not
    // nullopt.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

} // namespace zendrell
