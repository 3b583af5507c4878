// zendrell-run as a process: signals, file names, the port file it touches.
#include "app/zendrell-run/runner_process.h"
#include "platform/sound/sound_wave.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using zendrell::test::Deadline;
using zendrell::test::Runner;

// Polls until `done` holds or some seconds have passed: for what another
// process is to do.
bool within(int seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        ::usleep(1000);
    }
    return true;
}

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
    EXPECT_TRUE(runner.errors.contains("Error in Line 1: input x out 2\n")) << runner.errors.toStdString();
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

// The port file replaced by a symbolic link while the runner runs: the link
// is never followed, the run goes on, and standard error says what is wrong
// and, once the path is free again, that the port is back.
TEST_F(RunnerProcess, APortFileReplacedByALinkIsRefusedAndTheRunGoesOn)
{
    const QByteArray code = write("follow.cde", "input 1 out 1\n");
    const QByteArray outside = write("outside", "abc");
    Runner runner({"--port", "4660", code}, runtimeDir(), path(""));
    Deadline deadline(20);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();
    const QByteArray port = portFile(4660);
    const QByteArray normal = "Port 4660 (0x1234): simulated port " + port + " (no parallel port with this address)";
    ASSERT_TRUE(runner.errorHas(normal + '\n'));

    ASSERT_EQ(::unlink(port.constData()), 0);
    ASSERT_EQ(::symlink(outside.constData(), port.constData()), 0);
    const QByteArray failure = "cannot use " + port + ": it is a symbolic link, which is never followed";
    ASSERT_TRUE(runner.errorHas(normal + " - FAILING: " + failure + '\n')) << runner.errors.toStdString();
    EXPECT_TRUE(runner.outputHas("  Port 4660 failing: " + failure + '\n')) << "a notice in the event log";

    ASSERT_EQ(::unlink(port.constData()), 0);
    ASSERT_TRUE(runner.errorHas(failure + '\n' + normal + '\n')) << runner.errors.toStdString();
    // The run went on: it follows input 1 on the file made anew.
    ASSERT_TRUE(within(10, [&] { return bytesOf(port).size() == 3; }));
    const int fd = ::open(port.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const char pin15High = '\x88';
    ASSERT_EQ(::pwrite(fd, &pin15High, 1, 1), 1);
    ::close(fd);
    EXPECT_TRUE(within(10, [&] { return bytesOf(port).left(1) == "\x01"; })) << bytesOf(port).toHex().toStdString();

    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0);
    EXPECT_TRUE(runner.output.endsWith("  Stopped\n")) << runner.output.toStdString();
    EXPECT_EQ(bytesOf(outside), "abc") << "nothing written outside the port folder";
}

// Each stop signal ends the runner as the stop procedure does, while it scans
// and while it plays sounds: "Stopped" logged, exit status 0, the outputs as
// last driven.
TEST_F(RunnerProcess, EveryStopSignalStopsTheRunCleanly)
{
    write("scan.cde", "input 1 out 2\nout 3\n");
    write("sound.cde", "input 99 out 91\nout 3\n");
    // Half a minute of tone: where a sound device plays it, the signal must
    // not wait for its end.
    write("tone.wav", zendrell::toneWave(440, std::chrono::seconds(30)));
    write("sound.prg", "[Zendrell]\r\nFlash=10\r\nSound=" + path("tone.wav") + "\r\nProgram=sound.cde\r\n");
    const struct {
        const char* what;
        QByteArray program;
        QByteArray seen; // in the output before the signal
    } runs[] = {
        {"scanning", "scan.cde", "  Started\n"},
        {"playing sounds", "sound.prg", "  tone.wav\n"},
    };
    for (const auto& run : runs) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << run.what << ", signal " << signal);
            ::unlink(portFile(4660).constData());
            Runner runner({"--port", "4660", path(run.program)}, runtimeDir(), path(""));
            Deadline deadline(20);
            ASSERT_TRUE(runner.outputHas(run.seen)) << runner.output.toStdString() << runner.errors.toStdString();
            ::kill(runner.pid(), signal);
            EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
            EXPECT_TRUE(runner.output.endsWith("  Stopped\n")) << runner.output.toStdString();
            EXPECT_EQ(bytesOf(portFile(4660)), QByteArray("\x04\x80\x00", 3)) << "output 3 on, as last driven";
        }
    }
}

// Without a sound device every sound fails at once: the run goes on, each
// switch-on is logged as ever, and the event log tells of the trouble once.
// The sound file deleted meanwhile: the default sound's line, and no more.
TEST_F(RunnerProcess, NoSoundDeviceIsToldOnceAndTheRunGoesOn)
{
    write("sound.cde", "input 99 out 91\n");
    write("tone.wav", zendrell::toneWave(440, std::chrono::milliseconds(100)));
    write("sound.prg", "[Zendrell]\r\nFlash=10\r\nSound=" + path("tone.wav") + "\r\nProgram=sound.cde\r\n");
    // A sound library with no driver to play through, whatever the machine has.
    Runner runner({"--port", "4660", path("sound.prg")}, runtimeDir(), path(""), {"CANBERRA_DRIVER=none"});
    Deadline deadline(20);
    ASSERT_TRUE(runner.outputHas("  tone.wav\n", 6)) << runner.output.toStdString();
    ASSERT_EQ(::unlink(path("tone.wav").constData()), 0);
    ASSERT_TRUE(runner.outputHas("  Wave File Played\n", 3)) << runner.output.toStdString();
    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
    EXPECT_EQ(runner.output.count("  Sound failing: "), 1) << runner.output.toStdString();
    EXPECT_TRUE(runner.output.endsWith("  Stopped\n"));
}

#ifdef ZENDRELL_WINDOW_PATH
// The window started with a program file and --run runs it at once, on the
// offscreen platform as on a panel PC's screen.
TEST_F(RunnerProcess, TheWindowRunsTheProgramItWasStartedWith)
{
    write("plant.cde", "input 1 out 2\nout 3\n");
    write("plant.prg", "[Zendrell]\r\nPort=4660\r\nProgram=plant.cde\r\n");
    Runner window({"--run", path("plant.prg")}, runtimeDir(), path(""), {"QT_QPA_PLATFORM=offscreen"},
                  ZENDRELL_WINDOW_PATH);
    const QByteArray port = portFile(4660);
    EXPECT_TRUE(within(20, [&] { return bytesOf(port).left(1) == "\x04"; })) << bytesOf(port).toHex().toStdString();
    const int fd = ::open(port.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const char pin15High = '\x88';
    ASSERT_EQ(::pwrite(fd, &pin15High, 1, 1), 1);
    ::close(fd);
    EXPECT_TRUE(within(20, [&] { return bytesOf(port).left(1) == "\x06"; })) << "input 1 drives output 2";

    Runner wrong({"--bogus"}, runtimeDir(), path(""), {"QT_QPA_PLATFORM=offscreen"}, ZENDRELL_WINDOW_PATH);
    Deadline deadline(20);
    EXPECT_EQ(wrong.exitStatus(), 2);
    EXPECT_EQ(wrong.errors, "zendrell: unrecognized option '--bogus'; try 'zendrell --help'\n");
}

// Without a display the window says so in one line and exits 1, rather than
// with Qt's abort; a display that cannot be reached is told alike.
TEST_F(RunnerProcess, TheWindowWithoutADisplaySaysSoAndExitsOne)
{
    const struct {
        const char* what;
        QByteArrayList environment;
        QByteArray said;
    } cases[] = {
        {"none named", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
         "zendrell: cannot open a display (DISPLAY and WAYLAND_DISPLAY are not set)\n"},
        {"one that is not there", {"DISPLAY=:97", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"},
         "zendrell: cannot open a display\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runner window({}, runtimeDir(), path(""), c.environment, ZENDRELL_WINDOW_PATH);
        Deadline deadline(20);
        EXPECT_EQ(window.exitStatus(), 1);
        EXPECT_EQ(window.errors, c.said);
    }
}
#endif

} // namespace

namespace {

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

} // namespace

// Standard output whose reader went away (`zendrell-run plant.prg | head -2`)
// does not end the controller: SIGPIPE is ignored, standard error says once
// that the log is no longer written there, and a stop signal still stops it
// with the stop procedure.
TEST_F(RunnerProcess, AClosedStandardOutputDoesNotEndTheRun)
{
    // A log line at each flash of the flasher (every 500 ms).
    const QByteArray code = write("flash.cde", "input 99 out 51\nout 3\n");
    Runner runner({"--port", "4660", code}, runtimeDir(), path(""));
    runner.closeOutput();
    Deadline deadline(20);
    const QByteArray told = "standard output cannot be written";
    ASSERT_TRUE(runner.errorHas(told)) << runner.errors.toStdString();
    // Some more lines of the log, written nowhere.
    ASSERT_TRUE(within(10, [&] { return bytesOf(portFile(4660)).startsWith("\x04"); }));
    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
    EXPECT_EQ(runner.errors.count(told), 1) << runner.errors.toStdString();
}

// A reader that stops reading (`zendrell-run plant.cde | sleep 40`, a terminal
// after Ctrl+S) stalls no scan: with standard output full, input 1 still
// drives output 2 and SIGUSR1 is answered; the lines that did not fit are
// dropped and counted once the reader is back, and a stop signal ends the run
// at once, the reader stalled again.
TEST_F(RunnerProcess, AStalledStandardOutputStallsNeitherTheScanNorAStop)
{
    // A message at every second scan: the pipe is full within moments.
    const QByteArray code = write("chatty.cde", "not input 9 out 9\ninput 9 out 51\ninput 1 out 2\n");
    Runner runner({"--port", "4660", code}, runtimeDir(), path(""));
    Deadline deadline(60);
    const int out = runner.outputFd();
    // Stalled: a thread of the runner waits in the kernel's pipe write.
    const auto stalled = [&] {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(runner.pid()));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (bytesOf(QFile::encodeName(tasks.filePath(task) + QStringLiteral("/wchan"))).contains("pipe_write"))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(within(20, stalled)) << runner.errors.toStdString();

    const QByteArray port = portFile(4660);
    const int fd = ::open(port.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const char pin15High = '\x88';
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_EQ(::pwrite(fd, &pin15High, 1, 1), 1);
    ::close(fd);
    ASSERT_TRUE(within(5, [&] { return bytesOf(port).left(1) == "\x02"; })) << bytesOf(port).toHex().toStdString();
    const double followMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - changed).count();
    // SIGUSR1 is answered; the scan goes on until it has made more lines
    // than the pipe and the runner's backlog hold.
    for (qsizetype asked = 1;; ++asked) {
        ASSERT_TRUE(stalled());
        ::kill(runner.pid(), SIGUSR1);
        ASSERT_TRUE(runner.errorHas(" overruns\n", asked)) << runner.errors.toStdString();
        const QByteArray said = runner.errors.mid(runner.errors.lastIndexOf("zendrell-run: "));
        if (said.mid(14, said.indexOf(' ', 14) - 14).toLongLong() > 200000)
            break;
    }

    // The reader back for a while: the drop is told once.
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        char chunk[4096];
        while (reading && ::read(out, chunk, sizeof chunk) > 0) {
        }
    });
    const bool told = runner.errorHas(" lines of the event log on standard output were dropped: nobody read them\n");
    reading = false;
    reader.join();
    ASSERT_TRUE(told) << runner.errors.toStdString();
    ASSERT_TRUE(within(20, stalled));

    ::kill(runner.pid(), SIGTERM);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
    const double exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count();
    EXPECT_LT(exitMs, 1000.0);
    RecordProperty("input_to_output_ms", QByteArray::number(followMs, 'f', 1).constData());
    RecordProperty("sigterm_to_exit_ms", QByteArray::number(exitMs, 'f', 1).constData());
    std::printf("input to output while stalled: %.1f ms; SIGTERM to exit: %.1f ms\n", followMs, exitMs);
}

// Started with its standard streams closed (`<&- >&- 2>&-`), the runner
// writes its event log and messages nowhere: not into the trace file nor the
// port's lock, which would otherwise take their numbers.
TEST_F(RunnerProcess, ClosedStandardStreamsAreNotTakenByItsFiles)
{
    const QByteArray code = write("flash.cde", "input 99 out 51\nout 1\n");
    const QByteArray trace = path("run.vcd");
    QByteArrayList argBytes{ZENDRELL_RUN_PATH, "--port", "4660", "--trace", trace, code};
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QByteArray runtime = "XDG_RUNTIME_DIR=" + runtimeDir();
    std::vector<char*> envp{runtime.data()};
    for (char** e = environ; *e; ++e) {
        if (!QByteArray(*e).startsWith("XDG_RUNTIME_DIR="))
            envp.push_back(*e);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, ZENDRELL_RUN_PATH, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    Deadline deadline(20);
    // Running, its trace begun and a few flashes logged.
    const bool running = within(10, [&] { return bytesOf(portFile(4660)).startsWith("\x01") && bytesOf(trace).contains("$enddefinitions"); });
    const bool flashed = running && within(10, [&] { return bytesOf(trace).count("\n#") >= 4; });
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(running && flashed) << bytesOf(trace).left(400).toStdString();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QByteArray vcd = bytesOf(trace);
    EXPECT_TRUE(vcd.startsWith("$date")) << vcd.left(200).toStdString();
    EXPECT_FALSE(vcd.contains("Started") || vcd.contains("Stopped") || vcd.contains("zendrell-run"))
        << vcd.toStdString();
    const QByteArray lock = bytesOf(portFile(4660) + ".lock");
    EXPECT_EQ(lock.trimmed(), QByteArray::number(pid)) << lock.toStdString();
}

// Under systemd standard error is the journal: every line starts with its
// priority; the first names the version and the files; an error is one line
// with the error priority. Elsewhere the lines are plain.
TEST_F(RunnerProcess, StandardErrorSpeaksToTheJournalOneLinePerEvent)
{
    const QByteArray code = write("bad.cde", "out 3\ninput x out 2\n");
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "journal" : "terminal");
        Runner runner({"--port", "4660", code}, runtimeDir(), path(""), {}, ZENDRELL_RUN_PATH, journal);
        Deadline deadline(20);
        EXPECT_EQ(runner.exitStatus(), 1);
        const QList<QByteArray> lines = linesOf(runner.errors);
        ASSERT_EQ(lines.size(), 3) << runner.errors.toStdString();
        const QByteArray info = journal ? "<6>" : "", error = journal ? "<3>" : "";
        EXPECT_EQ(lines[0], info + "zendrell-run " ZENDRELL_PROJECT_VERSION ": code file " + code);
        EXPECT_TRUE(lines[1].startsWith(info + "Port 4660 (0x1234): simulated port ")) << lines[1].toStdString();
        EXPECT_EQ(lines[2], error + "Error in Line 2: input x out 2");
    }
}

// A stop signal before main, while the libraries set themselves up, ends the
// runner as one while it reads its files does: at once, with status 0.
TEST_F(RunnerProcess, AStopSignalWhileTheLibrariesLoadEndsItWithStatusZero)
{
    const QByteArray code = write("out.cde", "out 1\n");
    // With the sanitizers the preloaded library comes before their runtime.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    Runner runner({"--port", "4660", code}, runtimeDir(), path(""),
                  {"LD_PRELOAD=" ZENDRELL_RAISE_AT_LOAD_PATH,
                   "ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0"});
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
    EXPECT_EQ(runner.output, QByteArray());
    EXPECT_EQ(portFolder(), QStringList()) << "no port touched";
}

// --cycle 10: about a hundred scans a second, not millions; SIGUSR1 says how
// many on standard error, and the run goes on until a stop signal.
TEST_F(RunnerProcess, AFixedCycleRunScansOncePerCycleAndSaysItsStatisticsOnSigusr1)
{
    const QByteArray code = write("cycle.cde", "input 1 out 2\n");
    // No scan comes before the process is there, and every scan counted comes
    // before its answer does: the scans can be no more than the cycles
    // between, however the machine shares its processors out.
    const auto spawned = std::chrono::steady_clock::now();
    Runner runner({"--port", "4660", "--cycle", "10", code}, runtimeDir(), path(""));
    Deadline deadline(60);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();
    static const QRegularExpression line(QStringLiteral("zendrell-run: (\\d+) scans, scan time min [^,]+, median [^,]+, "
                                                        "max [^,]+, cycle 10 ms, (\\d+) overruns?"));
    // Asked once a second until ten scans were made (a busy machine may give
    // the runner less than its hundred a second), within a bound.
    double scans = 0;
    double seconds = 0;
    for (int asked = 1; asked <= 30 && scans < 10; ++asked) {
        within(1, [] { return false; }); // a second of running
        ::kill(runner.pid(), SIGUSR1);
        ASSERT_TRUE(runner.errorHas(" overrun", asked)) << runner.errors.toStdString();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - spawned).count();
        QRegularExpressionMatch m;
        for (auto it = line.globalMatch(QString::fromUtf8(runner.errors)); it.hasNext();)
            m = it.next();
        ASSERT_TRUE(m.hasMatch()) << runner.errors.toStdString();
        scans = m.captured(1).toDouble();
        EXPECT_LE(scans, seconds * 100 + 2);
    }
    EXPECT_GE(scans, 10.0);
    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0);
    EXPECT_TRUE(runner.output.endsWith("  Stopped\n")) << runner.output.toStdString();
}

// A stop signal during the start-up, once the trace file is made but before
// its header is written, ends the runner with status 0 and leaves no empty
// trace file behind that the next run would refuse.
TEST_F(RunnerProcess, AStopSignalDuringTheStartUpLeavesNoTraceFile)
{
    const QByteArray code = write("out.cde", "out 1\n");
    const QByteArray trace = path("run.vcd");
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    Runner runner({"--port", "4660", "--trace", trace, code}, runtimeDir(), path(""),
                  {"LD_PRELOAD=" ZENDRELL_RAISE_AT_OPEN_PATH, "ZENDRELL_RAISE_AT_OPEN=" + code,
                   "ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0"});
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
    EXPECT_TRUE(runner.errors.contains("code file " + code)) << "stopped while reading the code file";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(trace)));
    EXPECT_EQ(portFolder(), QStringList()) << "no port touched";
}

// --trace-overwrite in a sticky folder (/tmp) never writes through a link
// another user planted there, nor through a link in a folder others can
// write: refused with the reason before the port is touched.
TEST_F(RunnerProcess, ATraceFileIsNeverWrittenThroughAPlantedLink)
{
    const QByteArray code = write("out.cde", "out 1\n");
    const QByteArray victim = write("notes", "precious\n");
    const struct {
        const char* folder;
        mode_t mode;
        bool giveAway;
        const char* reason;
    } cases[] = {
        {"shared", 0777, false, "others can write its folder"},
        {"sticky", 01777, true, "it belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.giveAway && ::geteuid() != 0) {
            std::printf("giving a link to another user needs root: the sticky folder's case is not tried\n");
            continue;
        }
        const QByteArray folder = path(c.folder);
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
        const QByteArray trace = folder + "/run.vcd";
        ASSERT_EQ(::symlink(victim.constData(), trace.constData()), 0);
        if (c.giveAway) {
            ASSERT_EQ(::lchown(trace.constData(), 65534, 65534), 0);
        }
        Runner runner({"--port", "4660", "--trace", trace, "--trace-overwrite", code}, runtimeDir(), path(""));
        Deadline deadline(20);
        EXPECT_EQ(runner.exitStatus(), 1);
        EXPECT_TRUE(runner.errors.contains("cannot create the trace file " + trace + ": Not written through the symbolic link "
                                           + trace + ": " + c.reason))
            << runner.errors.toStdString();
        EXPECT_EQ(bytesOf(victim), "precious\n");
        EXPECT_EQ(portFolder(), QStringList()) << "no port touched";
    }
}

// The scheduling policy of a process, as the kernel reports it.
int policyOf(pid_t pid)
{
    QFile sched(QStringLiteral("/proc/%1/sched").arg(pid));
    if (!sched.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression policy(QStringLiteral("^policy\\s*:\\s*(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = policy.match(QString::fromLatin1(sched.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Where the limits allow nothing (a desktop user's RLIMIT_RTPRIO of 0), the
// runner says why in one line per part and runs on at normal priority.
TEST_F(RunnerProcess, RealtimeRefusedByTheLimitsSaysWhyAndTheRunGoesOn)
{
    const QByteArray code = write("rt.cde", "input 1 out 2\n");
    QByteArrayList command{"--rtprio=0", "--memlock=0", "--"};
    QByteArray executable = "/usr/bin/prlimit";
    // Root may have real-time priority whatever the limits say: the runner
    // runs as another user then.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(tmp.path()).constData(), 65534, 65534), 0);
        for (const QByteArray& p : {runtimeDir(), code})
            ASSERT_EQ(::chown(p.constData(), 65534, 65534), 0);
        command = QByteArrayList{"--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
                                 "/usr/bin/prlimit"} + command;
        executable = "/usr/bin/setpriv";
    }
    command << ZENDRELL_RUN_PATH << "--port" << "4660" << "--cycle" << "1" << "--realtime" << code;
    Runner runner(command, runtimeDir(), path(""), {}, executable);
    Deadline deadline(20);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();
    ASSERT_TRUE(runner.errorHas("REAL-TIME SCHEDULING\n")) << runner.errors.toStdString();
    EXPECT_TRUE(runner.errors.contains("zendrell-run: real-time scheduling refused: RLIMIT_RTPRIO is 0; "
                                       "see zendrell-run(1), REAL-TIME SCHEDULING\n"))
        << runner.errors.toStdString();
    EXPECT_EQ(policyOf(runner.pid()), SCHED_OTHER);
    // It scans on: SIGUSR1 tells of scans at the cycle, late or not.
    ::kill(runner.pid(), SIGUSR1);
    ASSERT_TRUE(runner.errorHas(", lateness p50 ")) << runner.errors.toStdString();
    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
}

// Root gets what it asks for: the scan's thread under SCHED_FIFO.
TEST_F(RunnerProcess, RealtimeAsRootScansUnderSchedFifo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "real-time priority whatever the limits needs root";
    const QByteArray code = write("rt.cde", "input 1 out 2\n");
    Runner runner({"--port", "4660", "--cycle", "1", "--realtime=15", code}, runtimeDir(), path(""));
    Deadline deadline(20);
    ASSERT_TRUE(runner.outputHas("  Started\n")) << runner.errors.toStdString();
    ASSERT_TRUE(runner.errorHas("real-time scheduling")) << runner.errors.toStdString();
    if (runner.errors.contains("not permitted though"))
        GTEST_SKIP() << "this machine's control group has no real-time budget: " << runner.errors.toStdString();
    EXPECT_TRUE(runner.errorHas("zendrell-run: real-time scheduling: SCHED_FIFO priority 15")) << runner.errors.toStdString();
    EXPECT_EQ(policyOf(runner.pid()), SCHED_FIFO);
    sched_param param{};
    ASSERT_EQ(::sched_getparam(runner.pid(), &param), 0);
    EXPECT_EQ(param.sched_priority, 15);
    ::kill(runner.pid(), SIGTERM);
    EXPECT_EQ(runner.exitStatus(), 0) << runner.errors.toStdString();
}

// A trace file that exists is refused before the port is touched, and kept.
TEST_F(RunnerProcess, AnExistingTraceFileIsRefusedAndKept)
{
    const QByteArray code = write("out.cde", "out 1\n");
    const QByteArray trace = write("run.vcd", "kept\n");
    Runner runner({"--port", "4660", "--trace", trace, code}, runtimeDir(), path(""));
    Deadline deadline(20);
    EXPECT_EQ(runner.exitStatus(), 1);
    EXPECT_TRUE(runner.errors.contains("cannot create the trace file")) << runner.errors.toStdString();
    EXPECT_TRUE(runner.errors.contains("--trace-overwrite")) << runner.errors.toStdString();
    EXPECT_EQ(bytesOf(trace), QByteArray("kept\n"));
    EXPECT_EQ(portFolder(), QStringList()) << "no port touched";
}

// A latch that turns over at every scan fills a 1 MiB trace file within
// moments: it is closed at its limit, whole, and standard error says so; the
// run goes on until it is stopped.
TEST_F(RunnerProcess, ATraceFileIsWrittenAsTheRunGoesAndClosedAtItsLimit)
{
    const QByteArray code = write("flip.cde", "not input 9 out 9\ninput 9 out 1\n");
    const QByteArray trace = path("run.vcd");
    Runner runner({"--port", "4660", "--trace", trace, "--trace-max-mb", "1", code}, runtimeDir(), path(""));
    Deadline deadline(60);
    ASSERT_TRUE(runner.errorHas("reached its limit of 1 MiB and is closed")) << runner.errors.toStdString();
    ::kill(runner.pid(), SIGINT);
    EXPECT_EQ(runner.exitStatus(), 0);
    const QByteArray vcd = bytesOf(trace);
    EXPECT_LE(vcd.size(), 1 << 20);
    EXPECT_GT(vcd.size(), (1 << 20) - 64);
    EXPECT_TRUE(vcd.endsWith('\n'));
    EXPECT_TRUE(vcd.contains("$var wire 1 & out1 $end\n$var wire 1 ' out2 $end")) << vcd.left(800).toStdString();
    EXPECT_TRUE(vcd.contains("$var wire 1 . latch9 $end"));
    EXPECT_TRUE(vcd.contains("\n1.\n") && vcd.contains("\n0.\n") && vcd.contains("\n1&\n") && vcd.contains("\n0&\n"));
}
