/*
 * Checks that saving replaces a file completely or leaves the old one as it was, and that a
 * failure returns the system's reason. Failures are provoked with missing folders, a limit on file
 * size, a process killed during the write and a folder without write permission. The writing
 * functions return an empty optional on success, so EXPECT_FALSE on a result means it worked.
 * Limits and signal handlers belong to the whole process, so each test that changes them in the
 * test process puts them back.
 */
#include "files/atomic_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zendrell;

namespace {

// The marker keeps a missing or unreadable file from comparing equal to an empty one.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString fileWith(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Files cannot grow past `bytes` while this lives: a write beyond fails (or,
// with SIGXFSZ at its default, ends the process) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        // Only the soft limit is lowered; with the hard limit untouched, the destructor may raise
        // it again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

} // namespace

TEST(AtomicWrite, WritesUtf8WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("code.cde");
    // A lone LF and a lone CR each become CR LF, and each é becomes the two bytes C3 A9. The
    // second write shows that an existing CR LF is not doubled.
    EXPECT_FALSE(writeTextFile(path, QStringLiteral("input 1 out 2\n; \u00e9t\u00e9\rout 3")));
    EXPECT_EQ(contentOf(path), QByteArray("input 1 out 2\r\n; \xc3\xa9t\xc3\xa9\r\nout 3"));
    EXPECT_FALSE(writeTextFile(path, QStringLiteral("out 1\r\n")));
    EXPECT_EQ(contentOf(path), QByteArray("out 1\r\n"));
}

TEST(AtomicWrite, FailuresGiveTheSystemsReason)
{
    QTemporaryDir dir;
    const QString abs = QDir(dir.path()).absolutePath();
    EXPECT_EQ(writeTextFile(dir.filePath("no/such/x.cde"), QStringLiteral("out 1")),
              QStringLiteral("Cannot create file \"%1/no/such/x.cde\". No such file or directory").arg(abs));
    // The lower function returns the bare reason, while writeTextFile puts it in a sentence with
    // the absolute path. Neither creates the missing folder.
    EXPECT_EQ(replaceFileAtomically(dir.filePath("no/p.prg"), "x"), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
}

TEST(AtomicWrite, AFailedWriteLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString path = fileWith(dir, "p.prg", "[Zendrell]\r\nPort=LPT1\r\n");
    // With SIGXFSZ ignored, the oversized write returns an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    std::optional<QString> error;
    {
        // 5000 bytes against a limit of 1000. The scope lifts the limit before the handler is
        // restored, so no later write can meet the limit with the signal active.
        FileSizeLimit limit(1000);
        error = writeTextFile(path, QString(5000, u'x'));
    }
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("Cannot create file \"%1\". File too large").arg(path));
    EXPECT_EQ(contentOf(path), QByteArray("[Zendrell]\r\nPort=LPT1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.prg"}); // no temporary file left
}

TEST(AtomicWrite, AProcessKilledWhileSavingLeavesThePreviousFileWhole)
{
    QTemporaryDir dir;
    const QString path = fileWith(dir, "p.prg", "previous");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The size limit kills this process in the middle of the write.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // A fork inherits ignored signals, so the default is set explicitly for the limit to kill
        // the child.
        std::signal(SIGXFSZ, SIG_DFL);
        FileSizeLimit limit(4096);
        writeTextFile(path, QString(100000, u'y'));
        // Reached only if the write did not kill the child. _exit skips destructors, so the child
        // cannot remove the temporary folder the parent still checks, nor run on into the other
        // tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit would mean that the write was never interrupted, and the check of the content
    // would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(contentOf(path), QByteArray("previous"));
}

TEST(AtomicWrite, AReadOnlyFolderKeepsThePreviousFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir dir;
    const QString path = fileWith(dir, "p.prg", "previous");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const auto error = writeTextFile(path, QStringLiteral("new"));
    // Write permission returns before the assertions, since a failing ASSERT leaves the test at
    // once and the temporary folder could then not be emptied.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->endsWith(QStringLiteral("Permission denied"))) << error->toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("previous"));
}
