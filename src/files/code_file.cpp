/*
 * Reads a code file through the general text reader under a size limit, then makes its line breaks
 * alike.
 */
#include "code_file.h"

#include "line_breaks.h"

#include <QFile>

namespace zendrell {

TextFileRead readCodeFile(const QString& path)
{
    return readCodeFileNamed(QFile::encodeName(path));
}

TextFileRead readCodeFileNamed(const QByteArray& localName)
{
    const QString path = QFile::decodeName(localName);
    TextFileRead r = readTextFileNamed(localName, path, MaxCodeFileBytes);
    // Only the message is replaced; failure stays TooLarge, so callers can still test for it.
    if (r.failure == ReadFailure::TooLarge) {
        r.error = QStringLiteral("Cannot open file \"%1\". The file is too large for a code file (at most %2 bytes)")
                      .arg(fullPathOf(path), QString::number(MaxCodeFileBytes));
    }
    if (r.ok())
        r.text = withCrLf(r.text);
    return r;
}

} // namespace zendrell
