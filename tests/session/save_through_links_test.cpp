// Save All never writes through a symbolic link another user planted or
// could replace: the program file, its code file and the settings file each
// replaced by a link to a file of the user's (~/.bashrc) in a folder others
// can write (a class share). The save is refused with its box and the file
// the link leads to is left as it was.
#include "session/session.h"

#include "support/fake_file_dialogs.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell::test {
namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(SaveThroughLinks, SaveAllIsRefusedAndTheFileTheLinkLeadsToKept)
{
    for (const char* planted : {"plant.prg", "plant.cde", "zendrell.ini"}) {
        SCOPED_TRACE(planted);
        QTemporaryDir tmp;
        const QString share = tmp.filePath(QStringLiteral("share"));
        ASSERT_TRUE(QDir().mkpath(share));
        ASSERT_EQ(::chmod(QFile::encodeName(share).constData(), 0777), 0);
        const QString victim = tmp.filePath(QStringLiteral("bashrc"));
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("precious\n");
        }
        const QString link = QDir(share).filePath(QString::fromLatin1(planted));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);

        Rig rig;
        FakeFileDialogs fileDialogs;
        rig.session.files().setFileDialogs(&fileDialogs);
        rig.session.files().setPlaces({QDir(share).filePath(QStringLiteral("zendrell.ini")), share});
        rig.setup.programPath = QDir(share).filePath(QStringLiteral("plant.prg"));
        rig.setup.code.set(QStringLiteral("input 1 out 2"));
        fileDialogs.answers = {QDir(share).filePath(QStringLiteral("plant.prg"))};
        rig.session.files().saveAll();

        EXPECT_EQ(bytesOf(victim), "precious\n");
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself is left too";
        const QString boxes = rig.dialogs.texts().join(QStringLiteral(" | "));
        EXPECT_TRUE(boxes.contains(QFileInfo(link).absoluteFilePath())) << boxes.toStdString();
    }
}

} // namespace
} // namespace zendrell::test
