/*
 * Takes documents to disk and back. readIniFile() returns a document together with an error text,
 * and saveIniFile() returns an error only when it fails, so a false result means success. A
 * missing file is no error, but something that is not a regular file, or is too large, is refused.
 */
#include "files/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;

TEST(IniFile, AMissingFileReadsAsDefaults)
{
    QTemporaryDir dir;
    const IniFileRead r = readIniFile(dir.filePath("none.prg"));
    EXPECT_TRUE(r.ok());
    // The empty document lets a caller read its defaults without treating a first start as a
    // special case.
    EXPECT_TRUE(r.document.isEmpty());
    EXPECT_EQ(r.document.readText(u"Zendrell", u"Port", QStringLiteral("LPT2")), QStringLiteral("LPT2"));
}

TEST(IniFile, WritesAndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.prg");
    IniDocument doc;
    doc.writeText(QStringLiteral("Zendrell"), QStringLiteral("Program"), QStringLiteral("/home/\u00e9/p.cde"));
    doc.writeInteger(QStringLiteral("Zendrell"), QStringLiteral("Outputs"), 44);
    ASSERT_FALSE(saveIniFile(path, doc));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read without text mode, so the CR LF ends can be seen. The é is stored as the
    // two bytes C3 A9, which is UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("[Zendrell]\r\nProgram=/home/\xc3\xa9/p.cde\r\nOutputs=44\r\n"));

    const IniFileRead back = readIniFile(path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.document.readText(u"zendrell", u"program", {}), QStringLiteral("/home/\u00e9/p.cde"));
    EXPECT_EQ(back.document.readInteger(u"Zendrell", u"Outputs", 0), 44);
}

TEST(IniFile, ReadsOlderFilesAndRefusesWhatIsNoIniFile)
{
    QTemporaryDir dir;
    const QString old = dir.filePath("old.prg");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Zendrell]\r\nEvent1=Pump \xe0 l'arr\xeat\r\n"); // Windows-1252
    // The bytes must be on disk before the file is read by its name.
    f.close();
    // E0 followed by a blank is not valid UTF-8. The bytes are then read in the older encoding,
    // where E0 is à and EA is ê.
    EXPECT_EQ(readIniFile(old).document.readText(u"Zendrell", u"Event1", {}), QStringLiteral("Pump \u00e0 l'arr\u00eat"));

    // This device gives bytes without end, so reading until the end would never finish.
    EXPECT_EQ(readIniFile(QStringLiteral("/dev/zero")).error, QStringLiteral("Cannot open file \"/dev/zero\". Not a regular file"));
    // One byte over the limit, 1048577, is enough to be refused.
    ASSERT_TRUE(QFile::resize(old, MaxIniFileBytes + 1));
    EXPECT_EQ(readIniFile(old).error, QStringLiteral("Cannot open file \"%1\". The file is too large (at most 1048576 bytes)")
                                          .arg(QDir(dir.path()).absoluteFilePath("old.prg")));
}
