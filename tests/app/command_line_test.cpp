// The command lines of the three executables: the window's options, the one
// line a bad argument gives, and the real processes' streams and exit codes.
#include "app/zendrell-run/headless_runner.h"
#include "app/zendrell-run/runner_arguments.h"
#include "app/zendrell/window_arguments.h"
#include "cli/command_line.h"

#include <QByteArray>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; run() copies it to build the environment of the
// processes it starts.
extern char** environ;

using namespace zendrell;

TEST(WindowArguments, TakesQtsOptionsAndItsOwn)
{
    using Action = WindowOptions::Action;
    // A row that leaves out programFile or runAtStart expects an empty name and no run at start,
    // so the Help and Version rows check those too. The row with --version before --bogus shows
    // that parsing ends at --version: the unknown option after it is not reported.
    const struct {
        QStringList args;
        Action action;
        QString programFile = {};
        bool runAtStart = false;
    } good[] = {
        {{}, Action::Open},
        {{"-platform", "offscreen"}, Action::Open},
        {{"--platform", "offscreen", "-reverse"}, Action::Open},
        {{"-style=Fusion", "-stylesheet", "a.qss", "-qwindowgeometry", "800x600+0+0"}, Action::Open},
        {{"-qmljsdebugger=port:1234"}, Action::Open},
        {{"--help"}, Action::Help},
        {{"-style", "--version"}, Action::Open}, // --version is the style's name
        {{"-reverse", "-h"}, Action::Help},
        {{"-platform", "offscreen", "--version", "--bogus"}, Action::Version},
        {{"plant.prg"}, Action::Open, "plant.prg"},
        {{"--run", "-platform", "offscreen", "a b.prg"}, Action::Open, "a b.prg", true},
        {{"--modbus", "1502", "-platform", "offscreen", "--modbus-write"}, Action::Open},
        {{"--mqtt", "broker.lan", "--mqtt-node", "shed", "--mqtt-write", "-platform", "offscreen"}, Action::Open},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = parseWindowArguments(c.args, &error);
        // Ends the test at the first refused row, because o is dereferenced below.
        ASSERT_TRUE(o) << error.toStdString();
        EXPECT_EQ(o->action, c.action);
        EXPECT_EQ(o->programFile, c.programFile);
        EXPECT_EQ(o->runAtStart, c.runAtStart);
    }

    // The joined form is known for some options only: -style=Fusion passes above, while
    // -platform=offscreen is unrecognized here, and -qmljsdebugger is recognized only with its '='
    // and value.
    const struct {
        QStringList args;
        const char* error;
    } bad[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"-platform", "offscreen", "-x"}, "unrecognized option '-x'"},
        {{"-platform=offscreen"}, "unrecognized option '-platform=offscreen'"},
        {{"-reverse=1"}, "unrecognized option '-reverse=1'"},
        {{"-qmljsdebugger"}, "unrecognized option '-qmljsdebugger'"},
        {{"-platform"}, "option '-platform' requires an argument"},
        {{"plant.prg", "other.prg"}, "unexpected argument 'other.prg'"},
        {{"--modbus", "x"}, "bad port 'x' for --modbus: a number from 1 to 65535"},
        {{"--modbus-write"}, "option '--modbus-write' needs '--modbus'"},
        {{"--mqtt-write"}, "option '--mqtt-write' needs '--mqtt'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        EXPECT_FALSE(parseWindowArguments(c.args, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
}

// --cycle on both executables: milliseconds from 0.1 to 1000, fractions allowed.
TEST(CycleOption, TakesMillisecondsFromATenthToAThousand)
{
    // The refused values lie just outside the range (0.09 and 1000.001) or are not plain decimals:
    // 1e2 is refused although 100 would be in range. For the accepted ones the factor is a
    // million, so 2.25 ms gives 2'250'000 ns.
    const struct {
        QString value;
        std::int64_t ns; // -1: refused
    } cases[] = {
        {"1", 1'000'000},     {"0.1", 100'000},       {"0.5", 500'000},  {"1000", 1'000'000'000},
        {"2.25", 2'250'000},  {".5", 500'000},        {"0.09", -1},      {"1000.001", -1},
        {"0", -1},            {"-1", -1},             {"1e2", -1},       {" 1", -1},
        {"nan", -1},          {"inf", -1},            {"1,5", -1},       {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QString error;
        // The window gets the option and its value as two arguments, the runner gets them joined
        // by '=', so both spellings are covered.
        const auto window = parseWindowArguments({"--cycle", c.value}, &error);
        const auto runner = parseRunnerArguments({"--cycle=" + c.value.toUtf8(), "plant.cde"}, &error);
        if (c.ns < 0) {
            EXPECT_FALSE(window);
            EXPECT_FALSE(runner);
            EXPECT_EQ(error, QStringLiteral("bad cycle time '%1' for --cycle: milliseconds, from 0.1 to 1000").arg(c.value));
        } else {
            ASSERT_TRUE(window);
            ASSERT_TRUE(runner);
            EXPECT_EQ(window->cycleNs, c.ns);
            EXPECT_EQ(runner->cycleNs, c.ns);
        }
    }
    QString error;
    // A missing value has its own message, apart from the bad cycle time one.
    EXPECT_FALSE(parseWindowArguments({"--cycle"}, &error));
    EXPECT_EQ(error, QStringLiteral("option '--cycle' requires an argument"));
    // A fresh string, since error still holds the refusal above and would mislead in a failure
    // message.
    QString noError;
    const auto freeRunning = parseRunnerArguments({"plant.cde", "--port", "LPT1"}, &noError);
    ASSERT_TRUE(freeRunning) << noError.toStdString();
    // Zero stands for no --cycle at all, the value that scanStatisticsLine prints as free-running.
    EXPECT_EQ(freeRunning->cycleNs, 0);
}

// The MQTT options on both executables, their parser shared.
TEST(MqttArguments, BothExecutablesTakeThem)
{
    QString error;
    const auto window = parseWindowArguments({"--mqtt", "plc@broker.lan:1884", "--mqtt-node", "shed"}, &error);
    const auto runner = parseRunnerArguments({"--mqtt=plc@broker.lan:1884", "--mqtt-write", "--mqtt-node=shed",
                                              "--mqtt-tls", "plant.cde"},
                                             &error);
    ASSERT_TRUE(window && runner) << error.toStdString();
    EXPECT_EQ(window->mqtt.brokerText(), "broker.lan:1884");
    EXPECT_EQ(runner->mqtt.user, "plc");
    EXPECT_EQ(runner->mqtt.node, "shed");
    EXPECT_TRUE(runner->mqtt.writesAllowed && runner->mqtt.tls);
    // A code file is given, so the only thing wrong is the node name without a broker.
    EXPECT_FALSE(parseRunnerArguments({"--mqtt-node", "shed", "plant.cde"}, &error));
    EXPECT_EQ(error, "option '--mqtt-node' needs '--mqtt'");
    QString noError;
    const auto off = parseRunnerArguments({"plant.cde"}, &noError);
    ASSERT_TRUE(off) << noError.toStdString();
    EXPECT_FALSE(off->mqtt.enabled());
}

TEST(ScanStatisticsLine, SaysScansTimesCycleAndOverruns)
{
    ScanStatistics s;
    // Without a scan there are no times to show, so the line leaves out min, median and max.
    EXPECT_EQ(scanStatisticsLine(s, 0), QStringLiteral("zendrell-run: 0 scans, cycle free-running, 0 overruns"));
    // Three times make the middle one, 110'000 ns, the median. The unit follows the size: 95'000
    // ns prints as 95 µs, 1'400'000 ns as 1.4 ms.
    for (std::int64_t ns : {95'000, 110'000, 1'400'000})
        s.add(ns);
    // An overrun is counted apart from the scans, which stay at 3, and a single one drops the
    // plural s.
    s.addOverrun();
    EXPECT_EQ(scanStatisticsLine(s, 1'000'000),
              QStringLiteral("zendrell-run: 3 scans, scan time min 95 \u00b5s, median 110 \u00b5s, max 1.4 ms, "
                             "cycle 1.0 ms, 1 overrun"));
}

TEST(ArgumentErrorLine, IsOneReadableLine)
{
    // Line breaks inside the problem become '?', so the only break left is the final one. A long
    // problem is cut to 200 characters, 199 of its own and an ellipsis, while the hint after it
    // stays whole.
    const struct {
        QString problem;
        QString line;
    } cases[] = {
        {"unrecognized option '--foo'", "zendrell-run: unrecognized option '--foo'; try 'zendrell-run --help'\n"},
        {"got 'a\nb\r' too", "zendrell-run: got 'a?b?' too; try 'zendrell-run --help'\n"},
        {QString(5000, u'x'), "zendrell-run: " + QString(199, u'x') + QChar(0x2026) + "; try 'zendrell-run --help'\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentErrorLine(u"zendrell-run", c.problem), c.line);
}

namespace {

struct Finished {
    int exitStatus = -1; // -1: ended by a signal
    QByteArray out;
    QByteArray err;
};

// Reads until end of file or an error and returns what came by then. On a pipe the end comes only
// when every copy of the write end is closed.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    return bytes;
}

// Runs `path` with `args` and no display at all, so that a window that
// tried to open would fail, and waits for it to end. The outputs are short:
// reading one pipe after the other cannot block the process.
Finished run(const char* path, const QByteArrayList& args)
{
    int out[2], err[2];
    // Close-on-exec keeps the pipes' own descriptors out of the child. The copies that dup2 makes
    // at 1 and 2 do not carry the flag, so the child still has its output streams.
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its standard input meets the end at once instead of waiting on the test's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // These byte arrays own the text that argv points into, so the list must stay unchanged from
    // the moment the pointers are taken until the spawn. The first entry is the program's own name
    // by convention.
    QByteArrayList argBytes{QByteArray(path)};
    argBytes += args;
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // An inherited QT_QPA_PLATFORM is filtered out below, so the name occurs once and xcb is what
    // the child sees. Without DISPLAY, xcb has no server to connect to.
    QByteArrayList envBytes{"QT_QPA_PLATFORM=xcb"};
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("DISPLAY=") && !entry.startsWith("WAYLAND_DISPLAY=") &&
            !entry.startsWith("QT_QPA_PLATFORM="))
            envBytes << entry;
    }
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    // posix_spawn finds the end of both lists by a null pointer.
    envp.push_back(nullptr);

    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    Finished f;
    // This can end only because the parent's write ends were closed above; with them open, the
    // read would wait forever even after the child had gone.
    f.out = readAll(out[0]);
    f.err = readAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    // Collects the child as well as its status. After a signal WIFEXITED is false and exitStatus
    // keeps its -1, which matches no expected status.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        f.exitStatus = WEXITSTATUS(status);
    return f;
}

} // namespace

// --help and --version on standard output with exit status 0, a bad argument
// as one line on standard error with exit status 2, for every executable, and
// for the window without a display.
TEST(CommandLineProcess, HelpVersionAndBadArguments)
{
    const QByteArray version = ZENDRELL_PROJECT_VERSION;
    struct Program {
        const char* path;
        QByteArray name;
    };
    std::vector<Program> programs{{ZENDRELL_RUN_PATH, "zendrell-run"}, {ZENDRELL_PORT_PATH, "zendrell-port"}};
#ifdef ZENDRELL_WINDOW_PATH
    // The window takes part only in a build that defines its path.
    programs.push_back({ZENDRELL_WINDOW_PATH, "zendrell"});
#endif
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name.toStdString());
        const Finished v = run(p.path, {"--version"});
        EXPECT_EQ(v.exitStatus, 0);
        // Only the first line is fixed; further lines may follow it.
        EXPECT_TRUE(v.out.startsWith(p.name + " (Zendrell) " + version + "\n")) << v.out.toStdString();
        EXPECT_EQ(v.err, QByteArray());

        const Finished h = run(p.path, {"--help"});
        EXPECT_EQ(h.exitStatus, 0);
        EXPECT_TRUE(h.out.startsWith("Usage: " + p.name + " ")) << h.out.toStdString();
        EXPECT_TRUE(h.out.contains("--version")) << h.out.toStdString();
        EXPECT_EQ(h.err, QByteArray());

        const Finished bad = run(p.path, {"--foo"});
        // Status 2 marks a wrong command line, apart from the 1 that runHeadless returns for a
        // program that fails.
        EXPECT_EQ(bad.exitStatus, 2);
        EXPECT_EQ(bad.out, QByteArray());
        EXPECT_EQ(bad.err, p.name + ": unrecognized option '--foo'; try '" + p.name + " --help'\n");
    }

    // An empty command line is tried on the runner alone, which cannot work without a code file.
    const Finished none = run(ZENDRELL_RUN_PATH, {});
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_EQ(none.err, "zendrell-run: no code file given; try 'zendrell-run --help'\n");
}
