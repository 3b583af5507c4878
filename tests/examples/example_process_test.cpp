// Each example loads and runs in the real zendrell-run, and a SIGTERM ends it
// cleanly.
#include "example_files.h"
#include "scenario/scenario.h"

#include "app/zendrell-run/runner_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace zendrell::test {
namespace {

// A port address no machine has: the runner uses its simulated port, and no
// real parallel port is driven by the tests.
constexpr int TestPort = 4660;

std::uint8_t dataOf(const QByteArray& portFile)
{
    QFile f(QFile::decodeName(portFile));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.read(1) : QByteArray();
    return bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
}

// Reads the port file's data register each time the file is written, until
// it holds `want` or the time is up; `seen` is the last byte read.
bool waitForData(const QByteArray& portFile, std::uint8_t want, std::chrono::milliseconds timeout, std::uint8_t& seen)
{
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_GE(::inotify_add_watch(fd, portFile.constData(), IN_MODIFY), 0) << portFile.constData();
    const auto end = std::chrono::steady_clock::now() + timeout;
    bool met = false;
    for (;;) {
        seen = dataOf(portFile);
        if (seen == want) {
            met = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
        char events[4096];
        while (::read(fd, events, sizeof events) > 0) {
        }
    }
    ::close(fd);
    return met;
}

class ExampleProcess : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleProcess, RunsInZendrellRunUntilSigterm)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray folder = QFile::encodeName(tmp.path());
    const QByteArray runtimeDir = folder + "/runtime";
    ASSERT_EQ(::mkdir(runtimeDir.constData(), 0700), 0);
    const QByteArray portFile = runtimeDir + "/zendrell/port-" + QByteArray::number(TestPort);
    const Scenario scenario = readScenario(exampleFile(GetParam(), ".scenario"));
    ASSERT_TRUE(scenario.errors.isEmpty()) << scenario.errors.join(u'\n').toStdString();

    // Started in another folder: the files the program file names are found
    // beside it all the same.
    Runner runner({"--port", QByteArray::number(TestPort), QFile::encodeName(exampleFile(GetParam(), ".prg"))},
                  runtimeDir, folder);
    Deadline deadline(30);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();

    // An example on the clock (its scenario sets the time) shows what the
    // time of day makes of it; the others their first state.
    if (!scenario.start) {
        const auto initial = scenario.initialData();
        ASSERT_TRUE(initial) << "the scenario expects no data before it changes a pin";
        std::uint8_t seen = 0;
        EXPECT_TRUE(waitForData(portFile, *initial, std::chrono::seconds(10), seen))
            << "expected data " << dataBits(*initial).toStdString() << ", saw " << dataBits(seen).toStdString();
    }

    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0);
    EXPECT_TRUE(runner.output.endsWith("  Stopped\n")) << runner.output.toStdString();
    // Standard error holds the files run and the port's status line, nothing
    // else.
    const QList<QByteArray> errorLines = runner.errors.trimmed().split('\n');
    ASSERT_EQ(errorLines.size(), 2) << runner.errors.toStdString();
    EXPECT_EQ(errorLines[0], "zendrell-run " ZENDRELL_PROJECT_VERSION ": program file "
                                 + QFile::encodeName(exampleFile(GetParam(), ".prg")) + ", code file "
                                 + QFile::encodeName(exampleFile(GetParam(), ".cde")));
    EXPECT_TRUE(errorLines[1].startsWith("Port 4660 (0x1234): simulated port ")) << runner.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleProcess, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace zendrell::test
