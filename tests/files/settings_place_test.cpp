/*
 * Checks where a program keeps its settings file and opens its file dialogs, given the path of its
 * executable and a UserFolders. The choice itself is tested with UserFolders filled in by hand,
 * its callbacks being lambdas that give scripted answers, so made-up paths such as /usr/bin can be
 * used. The callbacks that systemUserFolders supplies are then tried on real files in a temporary
 * folder, and last the making of the settings folder.
 */
#include "files/settings_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The settings file is zendrell.ini whatever the executable is called: /opt/z/zendrell.bin
    // gives /opt/z/zendrell.ini. In the configuration folder it gets a zendrell subfolder, while
    // the dialogs open in the documents folder itself.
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
        // Captures by reference, which holds because folders is used only within this pass of the
        // loop. The list is new for each row, so its first entry belongs to that row.
        folders.isWritableFolder = [&](const QString& folder) {
            asked << folder;
            return c.writable;
        };
        folders.configFolder = QString::fromUtf8(c.config);
        folders.documentsFolder = QString::fromUtf8(c.documents);
        EXPECT_EQ(settingsFilePath(QString::fromUtf8(c.executable), folders), QString::fromUtf8(c.settings)) << c.executable;
        EXPECT_EQ(fileDialogFolder(QString::fromUtf8(c.executable), folders), QString::fromUtf8(c.dialogs)) << c.executable;
        // The question must be about the executable's folder, not the executable. value(0) gives
        // an empty string when nothing was asked, so the comparison then fails instead of reading
        // past the end of the list.
        EXPECT_EQ(asked.value(0), QFileInfo(QString::fromUtf8(c.executable)).absolutePath());
    }
}

TEST(SettingsPlace, TheInstalledProgramsFolderIsNeverTheSettingsPlace)
{
    // A superuser can write to /usr/bin; the settings still go to the
    // configuration folder. A copy elsewhere keeps them beside itself.
    UserFolders folders;
    // With every folder writable, only the comparison with installedProgramsFolder can turn
    // /usr/bin down.
    folders.isWritableFolder = [](const QString&) { return true; };
    folders.configFolder = QStringLiteral("/root/.config");
    folders.documentsFolder = QStringLiteral("/root/Documents");
    // The slash at the end is deliberate: the executable's folder comes out as /usr/bin, so the
    // two must match as folders and not as plain strings.
    folders.installedProgramsFolder = QStringLiteral("/usr/bin/");
    EXPECT_EQ(settingsFilePath(QStringLiteral("/usr/bin/zendrell"), folders),
              QStringLiteral("/root/.config/zendrell/zendrell.ini"));
    EXPECT_EQ(fileDialogFolder(QStringLiteral("/usr/bin/zendrell"), folders), QStringLiteral("/root/Documents"));
    EXPECT_EQ(settingsFilePath(QStringLiteral("/home/u/zendrell/zendrell"), folders),
              QStringLiteral("/home/u/zendrell/zendrell.ini"));
}

// A settings file beside the executable that another user could change (a
// class share 2775, a file of theirs or one they can write) is neither read
// nor written: the user's own place is used, and why is said.
TEST(SettingsPlace, ASettingsFileOthersCouldChangeGivesWayToTheUsersOwn)
{
    // The two problems are what othersCanChange answers for the folder and for the file; settings
    // and why are the expected results.
    struct Case {
        const char* folderProblem;
        const char* fileProblem;
        const char* config;
        const char* settings;
        const char* why;
    };
    // A problem of the folder is reported with the folder's path before it, a problem of the file
    // on its own, since the notice has already named the file.
    const Case cases[] = {
        {"", "", "/home/u/.config", "/srv/class/zendrell.ini", ""},
        {"others can write it", "", "/home/u/.config", "/home/u/.config/zendrell/zendrell.ini",
         "the settings file /srv/class/zendrell.ini is not used, since another user could change it (its folder "
         "/srv/class: others can write it); the settings are kept in /home/u/.config/zendrell/zendrell.ini"},
        {"", "it belongs to another user", "/home/u/.config", "/home/u/.config/zendrell/zendrell.ini",
         "the settings file /srv/class/zendrell.ini is not used, since another user could change it (it belongs to "
         "another user); the settings are kept in /home/u/.config/zendrell/zendrell.ini"},
        // Nowhere else to go: no settings file at all.
        {"others can write it", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        UserFolders folders;
        folders.isWritableFolder = [](const QString&) { return true; };
        // Answers by exact path, so the folder and the file can be at fault separately. Any other
        // path, such as the user's configuration folder, has no problem.
        folders.othersCanChange = [&](const QString& path) {
            return QString::fromUtf8(path == u"/srv/class" ? c.folderProblem
                                     : path == u"/srv/class/zendrell.ini" ? c.fileProblem
                                                                           : "");
        };
        folders.configFolder = QString::fromUtf8(c.config);
        folders.documentsFolder = QStringLiteral("/home/u/Documents");
        const FilePlaces places = filePlacesFor(QStringLiteral("/srv/class/zendrell"), folders);
        EXPECT_EQ(places.settingsFile.toStdString(), c.settings);
        EXPECT_EQ(places.settingsNotice.toStdString(), c.why);
    }
}

// What other users could change, as the file system says: their files, and
// files and folders their group or everyone can write. Another user's file
// needs root to make.
TEST(SettingsPlace, TheSystemCheckSeesWhatOthersCouldChange)
{
    QTemporaryDir dir;
    const UserFolders folders = systemUserFolders();
    const QString share = dir.filePath(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString ini = QDir(share).filePath(QStringLiteral("zendrell.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // chmod and chown take the name as bytes in the file system's encoding. The arrays are kept in
    // variables because constData() is used again further down.
    const QByteArray shareName = QFile::encodeName(share), iniName = QFile::encodeName(ini);
    ::chmod(shareName.constData(), 0755);
    ::chmod(iniName.constData(), 0644);
    // Modes 0755 and 0644 let only the owner write. They are set explicitly because the modes at
    // creation depend on the umask.
    EXPECT_EQ(folders.othersCanChange(share), QString());
    EXPECT_EQ(folders.othersCanChange(ini), QString());
    // A file that does not exist yet is no problem, or a first settings file could never be made
    // beside the executable.
    EXPECT_EQ(folders.othersCanChange(dir.filePath(QStringLiteral("missing.ini"))), QString());
    ::chmod(shareName.constData(), 02775);
    // In 2775 the group digit 7 includes write and the last digit 5 does not, so this is the
    // group's case.
    EXPECT_EQ(folders.othersCanChange(share), QStringLiteral("others can write it"));
    ::chmod(iniName.constData(), 0646);
    // In 0646 it is the other way round: the group digit 4 only reads and the last digit 6 also
    // writes.
    EXPECT_EQ(folders.othersCanChange(ini), QStringLiteral("others can write it"));
    ::chmod(iniName.constData(), 0644);
    // The mode is back at 0644 here, so the owner is the only thing left to object to. Without
    // root this step is skipped and the test still passes.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(iniName.constData(), 65534, 65534), 0);
        EXPECT_EQ(folders.othersCanChange(ini), QStringLiteral("it belongs to another user"));
    }
}

TEST(SettingsPlace, TheSystemCheckSeesWritableFolders)
{
    QTemporaryDir dir;
    const UserFolders folders = systemUserFolders();
    EXPECT_TRUE(folders.isWritableFolder(dir.path()));
    EXPECT_FALSE(folders.isWritableFolder(dir.filePath("missing")));
    QFile file(dir.filePath("file"));
    // The file has to exist: a missing path is refused as well, as just checked, and would prove
    // nothing about files.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(folders.isWritableFolder(file.fileName())); // a file is no folder
}

TEST(SettingsPlace, MakesTheSettingsFolder)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("cfg/zendrell/zendrell.ini");
    // Neither cfg nor cfg/zendrell exists yet, so both levels have to be made from the one call.
    EXPECT_TRUE(makeFolderFor(settings));
    EXPECT_TRUE(QFileInfo(dir.filePath("cfg/zendrell")).isDir());
    // Only the parent folders may be made. A folder named zendrell.ini would stand in the way of
    // the file to be written there.
    EXPECT_FALSE(QFileInfo::exists(settings));
}
