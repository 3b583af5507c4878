/*
 * Joins IniDocument to the disk: loading goes through the text reader, saving through the atomic
 * replacement.
 */
#include "ini_file.h"

#include "atomic_write.h"
#include "text_file.h"

#include <QFileInfo>

namespace zendrell {

IniFileRead readIniFile(const QString& path, qint64 maxBytes)
{
    IniFileRead r;
    // Returning here leaves error empty, so ok() is true for a missing file and a first save can
    // start from it.
    if (!QFileInfo::exists(path))
        return r;
    const TextFileRead text = readTextFile(path, maxBytes);
    if (!text.ok()) {
        r.error = text.error;
        return r;
    }
    r.document = IniDocument::parse(text.text);
    return r;
}

std::optional<QString> saveIniFile(const QString& path, const IniDocument& document)
{
    return replaceFileAtomically(path, document.toString().toUtf8());
}

} // namespace zendrell
