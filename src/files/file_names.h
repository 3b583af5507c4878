#pragma once

#include <QString>

namespace zendrell {

// The path with the extension of its file name replaced by `extension`
// (".cde"), or with `extension` added when the name has none. Only the last
// extension goes: "plant.north" becomes "plant.prg"; "" becomes ".prg".
QString withExtension(const QString& path, const QString& extension);

// The file name of a path without its folder and its last extension:
// "/home/a/plant.north.prg" is "plant.north".
QString nameWithoutExtension(const QString& path);

// A file stands at the path (a folder does not count).
bool isExistingFile(const QString& path);

} // namespace zendrell
