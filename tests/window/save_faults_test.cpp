// Saving must never cost the user the file already on disk: a save refused by
// the file system and a save whose process is killed half way both leave the
// previous controller program file as it was.
#include "window/session.h"

#include "support/fake_file_dialogs.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrell::test {
namespace {

const QByteArray Previous = "[Zendrell]\r\nPort=LPT1\r\nEvent1=the previous save\r\n";

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs `body` in a child process and returns its wait status. The child
// never returns into the test runner.
int inChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Save All of an edited program over `path`, as the user would.
FileCommands::SaveOutcome saveAllOver(const QString& path, FakeDialogs** boxes = nullptr)
{
    // Both live until the child exits.
    auto* rig = new Rig;
    auto* fileDialogs = new FakeFileDialogs;
    rig->session.files().setFileDialogs(fileDialogs);
    fileDialogs->answers = {path};
    rig->setup.code.set(QStringLiteral("input 1 out 1"));
    rig->setup.messages[1].set(QString(300, u'n'));
    if (boxes)
        *boxes = &rig->dialogs;
    return rig->session.files().saveAll();
}

class SaveFaultsTest : public ::testing::Test {
protected:
    SaveFaultsTest()
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Previous);
    }
    QTemporaryDir dir;
    QString path = QDir(dir.path()).absoluteFilePath("plant.prg");
};

TEST_F(SaveFaultsTest, AReadOnlyFolderRefusesTheSaveAndKeepsThePreviousFile)
{
    // The superuser writes anywhere: the child gives up its rights first.
    const bool root = geteuid() == 0;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString expected = QStringLiteral("Unable to write to %1.").arg(path);
    const int status = inChild([&] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            return 3;
        FakeDialogs* boxes = nullptr;
        if (saveAllOver(path, &boxes) != FileCommands::SaveOutcome::Failed)
            return 1;
        return boxes->texts() == QStringList{expected} ? 0 : 2;
    });
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not failed, 2: another message, 3: could not drop rights";
    EXPECT_EQ(bytesOf(path), Previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plant.prg"});
}

TEST_F(SaveFaultsTest, ASaveKilledHalfWayKeepsThePreviousFile)
{
    const int status = inChild([&] {
        // The write that passes 512 bytes raises SIGXFSZ, whose handler kills
        // the process outright, as kill -9 would, in the middle of the save.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &limit);
        saveAllOver(path);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(bytesOf(path), Previous);
    // Only the killed save's part-written temporary file may lie beside it.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QStringLiteral("plant.prg"))) << name.toStdString();
}

TEST_F(SaveFaultsTest, AFullDiskRefusesTheSaveAndLeavesTheProgramUnsaved)
{
    const int status = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &limit);
        FakeDialogs* boxes = nullptr;
        if (saveAllOver(path, &boxes) != FileCommands::SaveOutcome::Failed)
            return 1;
        return boxes->texts() == QStringList{QStringLiteral("Unable to write to %1.").arg(path)} ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bytesOf(path), Previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plant.prg"});
}

} // namespace
} // namespace zendrell::test
