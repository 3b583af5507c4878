/*
 * Decides where settings are kept and where file dialogs open, both from one test: whether the
 * executable's own folder may be written to. systemUserFolders gathers the facts about the running
 * system, and the path functions work from whatever UserFolders they are given. The settings and
 * dialog fallbacks are separate, so one unknown folder does not affect the other.
 */
#include "settings_place.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zendrell {

namespace {

bool isInstalledProgramsFolder(const QString& folder, const UserFolders& folders)
{
    if (folders.installedProgramsFolder.isEmpty())
        return false;
    const QString installed = QDir::cleanPath(folders.installedProgramsFolder);
    // /bin is /usr/bin on a merged system: compare where the links lead too.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; without the empty check two
    // missing folders would compare equal.
    return QDir::cleanPath(folder) == installed
           || (!canonical.isEmpty() && canonical == QFileInfo(installed).canonicalFilePath());
}

bool executableFolderWritable(const QFileInfo& executable, const UserFolders& folders)
{
    // Calling an empty std::function throws, so it is tested first; with no check given the folder
    // counts as not writable.
    return folders.isWritableFolder && !isInstalledProgramsFolder(executable.absolutePath(), folders)
           && folders.isWritableFolder(executable.absolutePath());
}

} // namespace

UserFolders systemUserFolders(const QString& installedProgramsFolder)
{
    UserFolders f;
    f.installedProgramsFolder = installedProgramsFolder;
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
    // completeBaseName drops the last extension only: "tool.v2.exe" gives "tool.v2.ini".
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
    // mkpath makes missing parents too, and succeeds when the folder is already there.
    return QDir().mkpath(QFileInfo(filePath).absolutePath());
}

} // namespace zendrell
