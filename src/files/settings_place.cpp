#include "settings_place.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zendrell {

namespace {

bool executableFolderWritable(const QFileInfo& executable, const UserFolders& folders)
{
    return folders.isWritableFolder && folders.isWritableFolder(executable.absolutePath());
}

} // namespace

UserFolders systemUserFolders()
{
    UserFolders f;
    f.isWritableFolder = [](const QString& folder) {
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    };
    f.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    f.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

QString settingsFilePath(const QString& executablePath, const UserFolders& folders)
{
    const QFileInfo executable(executablePath);
    const QString name = executable.completeBaseName() + QStringLiteral(".ini");
    if (executableFolderWritable(executable, folders) || folders.configFolder.isEmpty())
        return QDir(executable.absolutePath()).filePath(name);
    return QDir(folders.configFolder).filePath(QStringLiteral("zendrell/") + name);
}

QString fileDialogFolder(const QString& executablePath, const UserFolders& folders)
{
    const QFileInfo executable(executablePath);
    if (executableFolderWritable(executable, folders) || folders.documentsFolder.isEmpty())
        return executable.absolutePath();
    return folders.documentsFolder;
}

FilePlaces filePlacesFor(const QString& executablePath, const UserFolders& folders)
{
    return {settingsFilePath(executablePath, folders), fileDialogFolder(executablePath, folders)};
}

bool makeFolderFor(const QString& filePath)
{
    return QDir().mkpath(QFileInfo(filePath).absolutePath());
}

} // namespace zendrell
