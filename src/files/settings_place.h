#pragma once

#include <QString>
#include <functional>

namespace zendrell {

// What the places of the settings file and of the file dialogs depend on,
// given from outside so that tests never touch the real home folder.
struct UserFolders {
    std::function<bool(const QString& folder)> isWritableFolder;
    // Why another user could change the file or folder (it is theirs, or
    // others can write it), or nothing; a missing file gives nothing.
    std::function<QString(const QString& path)> othersCanChange;
    QString configFolder;    // the user's configuration folder, e.g. ~/.config
    QString documentsFolder; // the user's documents folder, e.g. ~/Documents
    // The folder the package installs programs into (/usr/bin): never counted
    // writable, so that a superuser's settings do not land among the programs.
    QString installedProgramsFolder;
};

// The folders of the running system (QStandardPaths), a writability check
// on the file system, and what other users could change (its owner and
// modes, the links on its way).
UserFolders systemUserFolders(const QString& installedProgramsFolder = {});

// The settings file: the executable's path with its extension replaced by
// ".ini" (added when it has none) when the executable's folder is writable
// (a build tree, a copy in a user's folder). An installed program cannot write
// there, so its settings go to CONFIG/zendrell/NAME.ini, NAME being the
// executable's name without extension. With no configuration folder known,
// the place next to the executable is kept.
//
// A settings file beside the executable is used only when no other user can
// change it or its folder (a class share, 2775, or a file of another user's
// there would choose the program the window runs): otherwise the user's own
// place is used, and `why`, when given, says why the one beside the
// executable is not.
QString settingsFilePath(const QString& executablePath, const UserFolders& folders, QString* why = nullptr);

// The initial folder of the file dialogs, by the same rule: the executable's
// folder, or the user's documents folder where that is not writable (the
// executable's folder when no documents folder is known).
QString fileDialogFolder(const QString& executablePath, const UserFolders& folders);

// The two places a session's file commands use. Empty places (tools, tests)
// mean: no settings file, dialogs open in the current folder.
struct FilePlaces {
    QString settingsFile;
    QString dialogFolder;
    // Why the settings file beside the executable is not used, when it is
    // not because other users could change it: to be said once.
    QString settingsNotice = {};
};

// settingsFilePath and fileDialogFolder together.
FilePlaces filePlacesFor(const QString& executablePath, const UserFolders& folders);

// Creates the folder that is to hold the settings file, when missing. False
// when it cannot be made.
bool makeFolderFor(const QString& filePath);

} // namespace zendrell
