#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace zendrell {

// Why a text file could not be read.
enum class ReadFailure {
    None,
    CannotOpen,     // missing, no permission, a read error: the system's reason
    NotRegularFile, // a folder, a device, a pipe: never opened
    TooLarge,       // more bytes than the caller allows: never read whole
};

struct TextFileRead {
    QString text;
    ReadFailure failure = ReadFailure::None;
    QString error; // the message for the user (no full stop); empty on success

    bool ok() const { return failure == ReadFailure::None; }
};

// Reads a text file of at most maxBytes bytes and decodes it (decodeText).
// The path is checked before it is opened, and the reading stops one byte past
// the limit, so a device, a pipe or a file that keeps growing costs no memory
// and no wait. The line breaks are left as they are in the file.
// Messages: Cannot open file "FULL PATH". REASON, with REASON the system's
// reason ("No such file or directory"), "Not a regular file", or "The file is
// too large (at most N bytes)".
TextFileRead readTextFile(const QString& path, qint64 maxBytes);
// The same for a file name as the system gives it (a command line's bytes,
// which need not be valid UTF-8); `shownPath` is what messages name.
TextFileRead readTextFileNamed(const QByteArray& localName, const QString& shownPath, qint64 maxBytes);

struct BoundedRead {
    QByteArray bytes;
    bool tooLarge = false; // the device held more than maxBytes
    bool failed = false;   // the device reported an error (its errorString says which)
};

// Reads an open device to its end in small pieces, giving up as soon as more
// than maxBytes have come.
BoundedRead readBounded(QIODevice& device, qint64 maxBytes);

// UTF-8 when the bytes are valid UTF-8 (a leading byte order mark dropped);
// otherwise the whole text is taken as Windows-1252, the code page of files
// made on older systems. Bytes that Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number.
QString decodeText(const QByteArray& bytes);

// The path made absolute for messages ("the full path"); empty stays empty.
QString fullPathOf(const QString& path);

// Windows-1252 without the help of a system codec library.
QString fromWindows1252(const QByteArray& bytes);

} // namespace zendrell
