#include "atomic_write.h"

#include "base/foreign_links.h"

#include "line_breaks.h"
#include "text_file.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace zendrell {

std::optional<QString> replaceFileAtomically(const QString& path, const QByteArray& content)
{
    if (path.isEmpty())
        return QStringLiteral("No such file or directory");
    // Never through a link another user planted or could replace.
    if (auto refused = foreignLinkOnPath(path))
        return refused;
    QSaveFile file(path);
    // Never write in place: a failure half way would lose the old file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        // QSaveFile refuses an existing file it may not replace with a text
        // of its own ("Existing file ... is not writable"); the user is given
        // the system's reason, as for every other failure.
        const QByteArray name = QFile::encodeName(path);
        if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
            return qt_error_string(errno);
        return file.errorString();
    }
    // Flushed here, not by commit(): QSaveFile renames a file whose buffered
    // bytes were written only in part (a full disk, a size limit), since a
    // short write sets no error that commit() looks at.
    errno = 0;
    if (file.write(content) != content.size() || !file.flush()) {
        const int systemError = errno;
        QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
            reason = qt_error_string(systemError != 0 ? systemError : EIO);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QByteArray encodeTextFile(QStringView text)
{
    return withCrLf(text).toUtf8();
}

std::optional<QString> writeTextFile(const QString& path, const QString& text)
{
    if (const auto reason = replaceFileAtomically(path, encodeTextFile(text)))
        return QStringLiteral("Cannot create file \"%1\". %2").arg(fullPathOf(path), *reason);
    return std::nullopt;
}

} // namespace zendrell
