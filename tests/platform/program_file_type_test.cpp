// The file type the package installs for controller program files, as Qt's
// MIME database (a file manager's) reads it from a data folder of the test's:
// a file with a [Zendrell] section is a program file, whatever its name; any
// other .prg file is not claimed.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFileType, IsKnownByItsZendrellSectionNotByItsName)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENDRELL_SOURCE_DIR "/data/zendrell-mime.xml"),
                            data.filePath(QStringLiteral("mime/packages/zendrell.xml"))));
    // Before the database is first used in this process.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath(QStringLiteral("none"))));

    const struct {
        const char* name;
        QByteArray bytes;
        bool program;
    } cases[] = {
        {"plant.prg", "[Zendrell]\r\nPort=LPT2\r\nProgram=plant.cde\r\n", true},
        {"PLANT.PRG", "\xEF\xBB\xBF[Zendrell]\r\nFlash=500\r\n", true},
        {"copy of plant.txt", "[Zendrell]\r\nProgram=plant.cde\r\n", true},
        {"hello.prg", "PROGRAM-ID. HELLO.\n", false},
        {"other.prg", "[Settings]\nZendrell=1\n", false},
    };
    QMimeDatabase db;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(data.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const QMimeType type = db.mimeTypeForFile(f.fileName());
        EXPECT_EQ(type.name() == u"application/x-zendrell-program", c.program) << type.name().toStdString();
    }
}

} // namespace
