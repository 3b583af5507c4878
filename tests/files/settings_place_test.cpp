/*
 * Checks where the settings file and the starting folder of the file dialogs go for a given
 * executable path. The folders and the writability check are members of UserFolders, so the first
 * two tests fill them in by hand and need no such folders on the machine. The third test takes the
 * real check from systemUserFolders, and the last one makes a settings folder inside a temporary
 * folder.
 */
#include "files/settings_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;

TEST(SettingsPlace, NextToAWritableExecutableElseInTheUsersFolders)
{
    struct Case {
        const char* executable;
        bool writable;
        const char* config;
        const char* documents;
        const char* settings;
        const char* dialogs;
    };
    // The file name keeps only the base name of the executable: zendrell.bin gives zendrell.ini,
    // not zendrell.bin.ini.
    const Case cases[] = {
        {"/home/u/build/zendrell", true, "/home/u/.config", "/home/u/Documents",
         "/home/u/build/zendrell.ini", "/home/u/build"},
        {"/usr/bin/zendrell", false, "/home/u/.config", "/home/u/Documents",
         "/home/u/.config/zendrell/zendrell.ini", "/home/u/Documents"},
        {"/opt/z/zendrell.bin", false, "/cfg", "/docs", "/cfg/zendrell/zendrell.ini", "/docs"},
        {"/opt/z/zendrell.bin", true, "/cfg", "/docs", "/opt/z/zendrell.ini", "/opt/z"},
        // Without the user's folders the executable's place is all there is.
        {"/usr/bin/zendrell", false, "", "", "/usr/bin/zendrell.ini", "/usr/bin"},
    };
    for (const Case& c : cases) {
        QStringList asked;
        UserFolders folders;
        // Steers the answer and records the folder asked about, so that the test can also tell
        // which folder was tried first.
        folders.isWritableFolder = [&](const QString& folder) {
            asked << folder;
            return c.writable;
        };
        folders.configFolder = QString::fromUtf8(c.config);
        folders.documentsFolder = QString::fromUtf8(c.documents);
        EXPECT_EQ(settingsFilePath(QString::fromUtf8(c.executable), folders), QString::fromUtf8(c.settings)) << c.executable;
        EXPECT_EQ(fileDialogFolder(QString::fromUtf8(c.executable), folders), QString::fromUtf8(c.dialogs)) << c.executable;
        // value(0) gives an empty string when nothing was asked, so a skipped check fails here
        // instead of reading past the list.
        EXPECT_EQ(asked.value(0), QFileInfo(QString::fromUtf8(c.executable)).absolutePath());
    }
}

TEST(SettingsPlace, TheInstalledProgramsFolderIsNeverTheSettingsPlace)
{
    // A superuser can write to /usr/bin; the settings still go to the
    // configuration folder. A copy elsewhere keeps them beside itself.
    UserFolders folders;
    // Every folder counts as writable, so only installedProgramsFolder can turn the first two
    // results away from the executable.
    folders.isWritableFolder = [](const QString&) { return true; };
    folders.configFolder = QStringLiteral("/root/.config");
    folders.documentsFolder = QStringLiteral("/root/Documents");
    // The slash at the end must not matter: the executable's folder is /usr/bin and still has to
    // match.
    folders.installedProgramsFolder = QStringLiteral("/usr/bin/");
    EXPECT_EQ(settingsFilePath(QStringLiteral("/usr/bin/zendrell"), folders),
              QStringLiteral("/root/.config/zendrell/zendrell.ini"));
    EXPECT_EQ(fileDialogFolder(QStringLiteral("/usr/bin/zendrell"), folders), QStringLiteral("/root/Documents"));
    EXPECT_EQ(settingsFilePath(QStringLiteral("/home/u/zendrell/zendrell"), folders),
              QStringLiteral("/home/u/zendrell/zendrell.ini"));
}

TEST(SettingsPlace, TheSystemCheckSeesWritableFolders)
{
    QTemporaryDir dir;
    const UserFolders folders = systemUserFolders();
    EXPECT_TRUE(folders.isWritableFolder(dir.path()));
    EXPECT_FALSE(folders.isWritableFolder(dir.filePath("missing")));
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(folders.isWritableFolder(file.fileName())); // a file is no folder
}

TEST(SettingsPlace, MakesTheSettingsFolder)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("cfg/zendrell/zendrell.ini");
    EXPECT_TRUE(makeFolderFor(settings));
    EXPECT_TRUE(QFileInfo(dir.filePath("cfg/zendrell")).isDir());
    // Only the folders are made, cfg and then cfg/zendrell; the settings file itself must not
    // appear.
    EXPECT_FALSE(QFileInfo::exists(settings));
}
