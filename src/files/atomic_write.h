#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zendrell {

// Every file is replaced in one step: the content goes to a temporary file in
// the same folder, which takes the old file's place only once it is whole, so
// a failed or interrupted save leaves the previous file as it was. Nothing is
// created where the folder is missing or not writable, nor written through a
// symbolic link of another user's or in a folder others can write
// (base/foreign_links.h).

// Writes the bytes; on failure returns the system's reason ("Permission
// denied", "No such file or directory").
std::optional<QString> replaceFileAtomically(const QString& path, const QByteArray& content);

// The bytes of a text file as this program writes them: UTF-8, every line
// break CR LF. Nothing is added after the last line.
QByteArray encodeTextFile(QStringView text);

// Writes text as a text file (encodeTextFile). On failure returns the message
// Cannot create file "FULL PATH". REASON (no full stop).
std::optional<QString> writeTextFile(const QString& path, const QString& text);

} // namespace zendrell
