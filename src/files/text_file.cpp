#include "text_file.h"

#include "base/errno_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

constexpr qint64 ReadPiece = 64 * 1024;

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fullPathOf(path), reason);
}

TextFileRead failed(ReadFailure failure, const QString& path, const QString& reason)
{
    TextFileRead r;
    r.failure = failure;
    r.error = cannotOpen(path, reason);
    return r;
}

QString tooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("The file is too large (at most %1 bytes)").arg(maxBytes);
}

} // namespace

BoundedRead readBounded(QIODevice& device, qint64 maxBytes)
{
    BoundedRead r;
    if (maxBytes < 0)
        maxBytes = 0;
    for (;;) {
        // One byte past the limit tells a file of exactly maxBytes from a larger one.
        const qint64 left = maxBytes - r.bytes.size();
        const qint64 want = left < ReadPiece ? left + 1 : ReadPiece;
        const qsizetype had = r.bytes.size();
        r.bytes.resize(had + want);
        const qint64 got = device.read(r.bytes.data() + had, want);
        if (got < 0) {
            r.bytes.resize(had);
            r.failed = true;
            return r;
        }
        r.bytes.resize(had + got);
        if (r.bytes.size() > maxBytes) {
            r.tooLarge = true;
            r.bytes.clear();
            return r;
        }
        if (got == 0)
            return r;
    }
}

TextFileRead readTextFile(const QString& path, qint64 maxBytes)
{
    return readTextFileNamed(QFile::encodeName(path), path, maxBytes);
}

TextFileRead readTextFileNamed(const QByteArray& localName, const QString& path, qint64 maxBytes)
{
    // A folder, device or pipe is refused before opening: opening a pipe
    // waits for a writer, and reading a device may never end.
    struct stat st {};
    if (::stat(localName.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return failed(ReadFailure::NotRegularFile, path, QStringLiteral("Not a regular file"));
        if (st.st_size > maxBytes)
            return failed(ReadFailure::TooLarge, path, tooLargeReason(maxBytes));
    }
    // Not blocking, and checked again once open: a file swapped for a pipe
    // in between is refused too.
    const int fd = ::open(localName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failed(ReadFailure::CannotOpen, path, errnoText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ReadFailure::NotRegularFile, path, QStringLiteral("Not a regular file"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(ReadFailure::CannotOpen, path, file.errorString());
    }
    const BoundedRead read = readBounded(file, maxBytes);
    if (read.failed)
        return failed(ReadFailure::CannotOpen, path, file.errorString());
    if (read.tooLarge)
        return failed(ReadFailure::TooLarge, path, tooLargeReason(maxBytes));

    TextFileRead r;
    r.text = decodeText(read.bytes);
    return r;
}

QString fullPathOf(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString decodeText(const QByteArray& bytes)
{
    // Stateless: bytes cut off at the end are an error, not input still to
    // come. A leading byte order mark is dropped.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QString fromWindows1252(const QByteArray& bytes)
{
    // 0x80-0x9F; every other byte is the character of the same number.
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(b >= 0x80 && b <= 0x9F ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

} // namespace zendrell
