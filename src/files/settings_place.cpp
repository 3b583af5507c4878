/*
 * Decides where the settings file lives and where the file dialogs open. Both answers rest on
 * besideIsUsable, which asks whether the executable's folder can be written and whether other
 * users could change that folder or the settings file in it. If the place beside the executable
 * fails, the user's configuration and documents folders take over. Facts about the system come in
 * through UserFolders, which systemUserFolders fills with real checks.
 */
#include "settings_place.h"

#include "base/foreign_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

bool isInstalledProgramsFolder(const QString& folder, const UserFolders& folders)
{
    if (folders.installedProgramsFolder.isEmpty())
        return false;
    const QString installed = QDir::cleanPath(folders.installedProgramsFolder);
    // /bin is /usr/bin on a merged system: compare where the links lead too.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the empty test keeps two
    // missing folders from counting as the same one.
    return QDir::cleanPath(folder) == installed
           || (!canonical.isEmpty() && canonical == QFileInfo(installed).canonicalFilePath());
}

bool executableFolderWritable(const QFileInfo& executable, const UserFolders& folders)
{
    // The order matters: calling an empty std::function throws, so its presence is tested first.
    return folders.isWritableFolder && !isInstalledProgramsFolder(executable.absolutePath(), folders)
           && folders.isWritableFolder(executable.absolutePath());
}

// Why another user could change the settings beside the executable, or
// nothing.
QString othersChangeBeside(const QFileInfo& executable, const QString& settings, const UserFolders& folders)
{
    if (!folders.othersCanChange)
        return {};
    const QString folder = folders.othersCanChange(executable.absolutePath());
    // The folder is asked first, since whoever can write it can replace the file whatever the
    // file's own modes are.
    if (!folder.isEmpty())
        return QStringLiteral("its folder %1: %2").arg(executable.absolutePath(), folder);
    return folders.othersCanChange(settings);
}

QString besideExecutable(const QFileInfo& executable)
{
    return QDir(executable.absolutePath()).filePath(executable.completeBaseName() + QStringLiteral(".ini"));
}

// The place beside the executable is the settings place: writable, and no
// other user's to change. `why` gets the reason when only the latter fails.
bool besideIsUsable(const QFileInfo& executable, const UserFolders& folders, QString* why)
{
    if (!executableFolderWritable(executable, folders))
        return false;
    const QString others = othersChangeBeside(executable, besideExecutable(executable), folders);
    if (others.isEmpty())
        return true;
    if (why)
        *why = others;
    return false;
}

// A name that does not exist gives no reason, so a settings file not yet made does not rule out
// its place.
QString othersCanChangeOnDisk(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode)) {
        if (const auto link = foreignLinkOnPath(path))
            return *link;
        // lstat described the link itself; the owner and modes that count below are those of its
        // target.
        if (::stat(name.constData(), &st) != 0)
            return {};
    }
    // Files of the superuser pass, as root can change everything anyway.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("it belongs to another user");
    // Either write bit is enough: 0644 passes, while 0664 and a 2775 folder do not.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("others can write it");
    return {};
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
    f.othersCanChange = othersCanChangeOnDisk;
    f.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    f.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

QString settingsFilePath(const QString& executablePath, const UserFolders& folders, QString* why)
{
    const QFileInfo executable(executablePath);
    const QString name = executable.completeBaseName() + QStringLiteral(".ini");
    QString others;
    // `others` is filled only when the folder is writable but others could change the place, so an
    // empty text here means the place may be used.
    if (besideIsUsable(executable, folders, &others) || folders.configFolder.isEmpty()) {
        // With nowhere else to go, the place beside it is still never read
        // nor written when others could change it: no settings file then.
        return others.isEmpty() ? besideExecutable(executable) : QString();
    }
    // The configuration folder is shared by programs, hence the subfolder: /usr/bin/app gives
    // zendrell/app.ini in it.
    const QString own = QDir(folders.configFolder).filePath(QStringLiteral("zendrell/") + name);
    if (why && !others.isEmpty())
        *why = QStringLiteral("the settings file %1 is not used, since another user could change it (%2); the "
                              "settings are kept in %3")
                   .arg(besideExecutable(executable), others, own);
    return own;
}

QString fileDialogFolder(const QString& executablePath, const UserFolders& folders)
{
    const QFileInfo executable(executablePath);
    // No reason is asked for, as settingsFilePath already reports it.
    if (besideIsUsable(executable, folders, nullptr) || folders.documentsFolder.isEmpty())
        return executable.absolutePath();
    return folders.documentsFolder;
}

FilePlaces filePlacesFor(const QString& executablePath, const UserFolders& folders)
{
    FilePlaces places;
    places.settingsFile = settingsFilePath(executablePath, folders, &places.settingsNotice);
    places.dialogFolder = fileDialogFolder(executablePath, folders);
    return places;
}

bool makeFolderFor(const QString& filePath)
{
    // mkpath makes missing parents too and also succeeds when the folder already exists.
    return QDir().mkpath(QFileInfo(filePath).absolutePath());
}

} // namespace zendrell
