#pragma once

#include "ini_document.h"

#include <optional>

namespace zendrell {

// A controller program file or settings file holds a few dozen short keys;
// anything far larger is no such file and is refused unread.
constexpr qint64 MaxIniFileBytes = 1024 * 1024;

struct IniFileRead {
    IniDocument document;
    QString error; // readTextFile's message; empty on success

    bool ok() const { return error.isEmpty(); }
};

// Reads an INI file (UTF-8, or Windows-1252 when not valid UTF-8). A missing
// file is an empty document, whose every key reads as its default.
IniFileRead readIniFile(const QString& path, qint64 maxBytes = MaxIniFileBytes);

// Writes the document in one step (UTF-8, CR LF); the previous file stays
// whole on failure. Returns the system's reason on failure: the caller names
// the file in its own message ("Unable to write to PATH").
std::optional<QString> saveIniFile(const QString& path, const IniDocument& document);

} // namespace zendrell
