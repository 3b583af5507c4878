/*
 * Covers the small settings file that holds the path of the last program under "Program" in
 * "[Zendrell]". Saving changes that key within the file on disk, creates missing folders and
 * returns an error text only on failure. Reading gives an empty path when there is nothing to
 * read.
 */
#include "files/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// Gives the raw bytes, so that line ends can be compared; a failed open gives a marker that no
// expected text equals.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SettingsFile, RemembersTheLastProgramAndKeepsItsOtherLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zendrell.ini");
    EXPECT_EQ(readLastProgramPath(path), QString()); // no file yet

    ASSERT_FALSE(saveLastProgramPath(path, QStringLiteral("/home/u/plant.prg")));
    EXPECT_EQ(bytesOf(path), QByteArray("[Zendrell]\r\nProgram=/home/u/plant.prg\r\n"));
    EXPECT_EQ(readLastProgramPath(path), QStringLiteral("/home/u/plant.prg"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain LF ends, lower-case names and foreign lines, as a file edited by hand may have them.
    f.write("; mine\n[zendrell]\nprogram = /old.prg\nOther=1\n");
    f.close();
    // An empty path clears the value but keeps the key's line. The line ends of the whole file
    // become CR LF.
    ASSERT_FALSE(saveLastProgramPath(path, QString()));
    EXPECT_EQ(bytesOf(path), QByteArray("; mine\r\n[zendrell]\r\nprogram =\r\nOther=1\r\n"));
    EXPECT_EQ(readLastProgramPath(path), QString());
}

TEST(SettingsFile, MakesItsFolderAndNamesItselfWhenItCannotBeWritten)
{
    QTemporaryDir dir;
    const QString nested = dir.filePath("config/zendrell/zendrell.ini");
    ASSERT_FALSE(saveLastProgramPath(nested, QStringLiteral("/p.prg")));
    EXPECT_EQ(readLastProgramPath(nested), QStringLiteral("/p.prg"));

    // A folder in the settings file's place.
    const QString blocked = dir.filePath("blocked.ini");
    // A file cannot take the place of an existing folder, so the save has to fail here.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_EQ(saveLastProgramPath(blocked, QStringLiteral("/p.prg")),
              QStringLiteral("Unable to write to %1").arg(QDir(dir.path()).absoluteFilePath("blocked.ini")));
    // Reading reports no error; a folder in this place counts as no remembered program.
    EXPECT_EQ(readLastProgramPath(blocked), QString());

    // No settings file at all (a tool, a test): nothing is recorded.
    EXPECT_FALSE(saveLastProgramPath(QString(), QStringLiteral("/p.prg")));
}
