// zendrell-run as a process: signals, file names, the port file it touches.
#include "app/runner_process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using zendrell::test::Deadline;
using zendrell::test::Runner;

class RunnerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_EQ(::mkdir(runtimeDir().constData(), 0700), 0);
    }

    QByteArray path(const QByteArray& name) const { return QFile::encodeName(tmp.path()) + '/' + name; }
    QByteArray runtimeDir() const { return path("runtime"); }
    QByteArray portFile(int base) const { return runtimeDir() + "/zendrell/port-" + QByteArray::number(base); }
    QStringList portFolder() const
    {
        return QDir(QFile::decodeName(runtimeDir() + "/zendrell")).entryList(QDir::Files | QDir::Hidden);
    }
    // Made by its bytes: the name need not be valid UTF-8.
    QByteArray write(const QByteArray& name, const QByteArray& code) const
    {
        const int fd = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, code.constData(), static_cast<std::size_t>(code.size())), code.size());
        ::close(fd);
        return path(name);
    }
    static QByteArray bytesOf(const QByteArray& file)
    {
        QFile f(QFile::decodeName(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
};

// A pipe cannot be a code file: it is refused at once, before anything waits
// for a writer, and no port is touched.
TEST_F(RunnerProcess, APipeIsRefusedWithoutWaitingForIt)
{
    const QByteArray fifo = path("code.cde");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    Runner runner({"--port", "4660", fifo}, runtimeDir(), path(""));
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 1);
    EXPECT_EQ(runner.output, QByteArray());
    EXPECT_TRUE(runner.errors.contains("Not a regular file")) << runner.errors.toStdString();
    EXPECT_EQ(portFolder(), QStringList()) << "no port touched";
}

// A signal during the run performs the stop procedure; the run on the port
// asked for touches no other port file (the start-up default LPT2 included).
TEST_F(RunnerProcess, SignalDuringTheRunStopsItAndOnlyThePortAskedForIsUsed)
{
    const QByteArray code = write("out.cde", "out 1\n");
    Runner runner({"--port", "4660", code}, runtimeDir(), path(""));
    Deadline deadline(20);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();
    ::kill(runner.pid(), SIGINT);
    EXPECT_EQ(runner.exitStatus(), 0);
    EXPECT_TRUE(runner.output.endsWith("  Stopped\n")) << runner.output.toStdString();
    EXPECT_EQ(bytesOf(portFile(4660)), QByteArray("\x01\x80\x00", 3));
    EXPECT_EQ(portFolder(), QStringList({"port-4660", "port-4660.lock"}));
}

TEST_F(RunnerProcess, RefusedPortTouchesNoPort)
{
    const QByteArray code = write("out.cde", "out 1\n");
    Runner runner({"--port", "zz", code}, runtimeDir(), path(""));
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 2);
    EXPECT_TRUE(runner.errors.contains("'zz' is not a port")) << runner.errors.toStdString();
    EXPECT_EQ(portFolder(), QStringList());
}

TEST_F(RunnerProcess, OpensACodeFileWhoseNameIsNotUtf8)
{
    const QByteArray name("caf\xe9\xff.cde");
    write(name, "input x out 2\n");
    Runner runner({"--port", "4660", name}, runtimeDir(), path(""));
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 1);
    // Read and run: the program's own error, not a file that cannot be found.
    EXPECT_TRUE(runner.errors.contains("Error in Line 1\ninput x out 2")) << runner.errors.toStdString();
}

// The second controller on a port is told who has it and writes nothing.
TEST_F(RunnerProcess, ASecondRunnerOnTheSamePortIsToldItIsInUse)
{
    const QByteArray one = write("one.cde", "out 1\n");
    const QByteArray two = write("two.cde", "out 2\n");
    Runner first({"--port", "4660", one}, runtimeDir(), path(""));
    Deadline deadline(20);
    ASSERT_TRUE(first.outputHas("  Started\n"));
    Runner second({"--port", "4660", two}, runtimeDir(), path(""));
    ASSERT_TRUE(second.outputHas("  Started\n"));
    EXPECT_TRUE(second.errorHas("is in use by process " + QByteArray::number(first.pid())))
        << second.errors.toStdString();
    EXPECT_TRUE(second.output.contains("is in use by process")) << "a notice in the event log";
    EXPECT_EQ(bytesOf(portFile(4660)), QByteArray("\x01\x80\x00", 3));
    ::kill(second.pid(), SIGTERM);
    EXPECT_EQ(second.exitStatus(), 0);
    EXPECT_EQ(bytesOf(portFile(4660)), QByteArray("\x01\x80\x00", 3));
    ::kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.exitStatus(), 0);
}

} // namespace
