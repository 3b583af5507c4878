/*
 * Works on file paths as text, save for the one check that asks the file system.
 */
#include "file_names.h"

#include <QFileInfo>

namespace zendrell {

QString withExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: "/a.b/plant" has its last dot before its last slash.
    return (dot > slash ? path.left(dot) : path) + extension;
}

QString nameWithoutExtension(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

bool isExistingFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace zendrell
