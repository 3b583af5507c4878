/*
 * Tests the command-line runner inside the test process, from argument parsing to what ends up on
 * the port. The first tests pass argument lists to parseRunnerArguments and compare the options or
 * the exact error text. The others build a Session on fake clock, pump and timers plus a recording
 * port, then call runHeadless on a code file or program file written to a temporary directory. A
 * run has no natural end here: a hook on the pump fires the due timers at each yield and stops the
 * controller after a set number of them. Results are read from the exit code, the captured output
 * and error texts, and the port's memory.
 */
#include "app/zendrell-run/headless_runner.h"
#include "app/zendrell-run/runner_arguments.h"
#include "app/zendrell-run/terminal_text.h"
#include "support/rig.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace zendrell;

namespace {

// Arguments the runner refuses, and the error it gives.
struct Refusal {
    QByteArrayList args;
    const char* error;
};

// The array is taken by reference so that N is deduced and the loop covers the whole table. The
// error must match in full, not just contain the expected words, so changing the wording of a
// message means changing the tables too.
template <std::size_t N>
void expectRefused(const Refusal (&cases)[N])
{
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        EXPECT_FALSE(parseRunnerArguments(c.args, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
}

} // namespace

// portGiven tells an explicit '--port LPT2' from the default of the same name, which matters when
// a program file brings its own port. After '--' everything is a file name, even '-x.cde', and a
// lone '-' is one as well. Help and version end the parsing where they stand: 'a.cde' after '-h'
// is not stored, but 'a.cde' before '--version' is.
TEST(HeadlessRunner, ParsesItsArguments)
{
    using Action = RunnerOptions::Action;
    const struct {
        QByteArrayList args;
        Action action;
        const char* port;
        bool portGiven;
        QByteArray file;
    } good[] = {
        {{"--port", "LPT1", "a.cde"}, Action::Run, "LPT1", true, "a.cde"},
        {{"b.cde"}, Action::Run, "LPT2", false, "b.cde"},
        {{"--port=956", "b.prg"}, Action::Run, "956", true, "b.prg"},
        {{"b.cde", "--port", "$D010"}, Action::Run, "$D010", true, "b.cde"},
        {{"--", "-x.cde"}, Action::Run, "LPT2", false, "-x.cde"},
        {{"-"}, Action::Run, "LPT2", false, "-"},
        {{"--help"}, Action::Help, "LPT2", false, ""},
        {{"--port", "LPT1", "-h", "a.cde"}, Action::Help, "LPT1", true, ""},
        {{"a.cde", "--version", "--bogus"}, Action::Version, "LPT2", false, "a.cde"},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = parseRunnerArguments(c.args, &error);
        ASSERT_TRUE(o) << error.toStdString();
        EXPECT_EQ(o->action, c.action);
        EXPECT_EQ(o->portName, QString::fromLatin1(c.port));
        EXPECT_EQ(o->portGiven, c.portGiven);
        EXPECT_EQ(o->codeFile, c.file);
    }

    // '--port' after '--' counts as a second code file, which is why that case reports too many
    // files and not a missing port.
    const Refusal bad[] = {
        {{}, "no code file given"},
        {{"--port"}, "--port needs a port: LPT1, LPT2 or an address"},
        {{"--bogus", "a"}, "unrecognized option '--bogus'"},
        {{"-x", "a"}, "unrecognized option '-x'"},
        {{"a", "b"}, "only one code file can be run, got 'b' too"},
        {{"--", "a", "--port"}, "only one code file can be run, got '--port' too"},
        {{"--port", "zz", "a"}, "'zz' is not a port: give LPT1, LPT2 or an address"},
        {{"--port=", "a"}, "'' is not a port: give LPT1, LPT2 or an address"},
    };
    expectRefused(bad);
}

// A bare port number means the loopback address, so listening on other interfaces takes an
// explicit address such as 0.0.0.0. Options may come in any order: '--modbus-write' and
// '--modbus-idle' are accepted ahead of or behind '--modbus', and are refused only when it is
// absent from the whole list.
TEST(HeadlessRunner, ParsesItsModbusOptions)
{
    const struct {
        QByteArrayList args;
        const char* endpoint; // nullptr: no server
        bool writes;
        int idleSeconds;
    } good[] = {
        {{"a.cde"}, nullptr, false, 60},
        {{"--modbus", "1502", "a.cde"}, "127.0.0.1:1502", false, 60},
        {{"--modbus=0.0.0.0:502", "--modbus-write", "a.cde"}, "0.0.0.0:502", true, 60},
        {{"a.cde", "--modbus-idle=5", "--modbus", "[::1]:65535"}, "[::1]:65535", false, 5},
        {{"--modbus-write", "--modbus", "192.168.1.20:1502", "a.cde"}, "192.168.1.20:1502", true, 60},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = parseRunnerArguments(c.args, &error);
        ASSERT_TRUE(o) << error.toStdString();
        EXPECT_EQ(o->codeFile, QByteArray("a.cde"));
        // Has to be an ASSERT: it leaves the test on a mismatch, so the endpoint below is never
        // dereferenced when it is empty.
        ASSERT_EQ(o->modbus.endpoint.has_value(), c.endpoint != nullptr);
        if (c.endpoint) {
            EXPECT_EQ(o->modbus.endpoint->text(), QString::fromLatin1(c.endpoint));
        }
        EXPECT_EQ(o->modbus.writesAllowed, c.writes);
        EXPECT_EQ(o->modbus.idleSeconds, c.idleSeconds);
    }

    // '--modbus' takes the next argument whatever it is, so '--modbus a.cde' complains about the
    // port 'a.cde' and not about a missing code file. An IPv6 address needs brackets because its
    // own colons would blur where the port starts. Host names are not accepted, nor is a number
    // with a sign.
    const Refusal bad[] = {
        {{"a.cde", "--modbus"}, "option '--modbus' requires an argument"},
        {{"--modbus", "a.cde"}, "bad port 'a.cde' for --modbus: a number from 1 to 65535"},
        {{"--modbus", "0", "a.cde"}, "bad port '0' for --modbus: a number from 1 to 65535"},
        {{"--modbus", "+502", "a.cde"}, "bad port '+502' for --modbus: a number from 1 to 65535"},
        {{"--modbus", "127.0.0.1:65536", "a.cde"}, "bad port '65536' for --modbus: a number from 1 to 65535"},
        {{"--modbus", "::1:1502", "a.cde"},
         "bad address '::1:1502' for --modbus: an IPv4 address, or an IPv6 one in brackets, before ':PORT'"},
        {{"--modbus", "localhost:1502", "a.cde"},
         "bad address 'localhost:1502' for --modbus: an IPv4 address, or an IPv6 one in brackets, before ':PORT'"},
        {{"--modbus-write", "a.cde"}, "option '--modbus-write' needs '--modbus'"},
        {{"--modbus-idle", "5", "a.cde"}, "option '--modbus-idle' needs '--modbus'"},
        {{"--modbus", "1502", "--modbus-idle", "0", "a.cde"}, "bad time '0' for --modbus-idle: seconds, from 1 to 3600"},
    };
    expectRefused(bad);
}

// The size limit is 64 MiB unless given. As with the Modbus options, the dependent options are
// refused without '--trace', and '+5' is refused for its sign although its value would be in
// range.
TEST(HeadlessRunner, ParsesItsTraceOptions)
{
    const struct {
        QByteArrayList args;
        const char* path; // nullptr: no trace
        bool overwrite;
        int maxMiB;
    } good[] = {
        {{"a.cde"}, nullptr, false, 64},
        {{"--trace", "run.vcd", "a.cde"}, "run.vcd", false, 64},
        {{"a.cde", "--trace=run.vcd", "--trace-overwrite", "--trace-max-mb", "2"}, "run.vcd", true, 2},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = parseRunnerArguments(c.args, &error);
        ASSERT_TRUE(o) << error.toStdString();
        EXPECT_EQ(o->codeFile, QByteArray("a.cde"));
        // An absent path is compared as an empty string, so the nullptr case expects "".
        EXPECT_EQ(o->trace.path.value_or(QString()), QString::fromLatin1(c.path ? c.path : ""));
        EXPECT_EQ(o->trace.overwrite, c.overwrite);
        EXPECT_EQ(o->trace.maxMiB, c.maxMiB);
    }
    const Refusal bad[] = {
        {{"a.cde", "--trace"}, "option '--trace' requires a file name"},
        {{"--trace-overwrite", "a.cde"}, "option '--trace-overwrite' needs '--trace'"},
        {{"--trace-max-mb=3", "a.cde"}, "option '--trace-max-mb' needs '--trace'"},
        {{"--trace", "t.vcd", "--trace-max-mb", "0", "a.cde"}, "bad size '0' for --trace-max-mb: whole MiB, from 1 to 1048576"},
        {{"--trace", "t.vcd", "--trace-max-mb", "+5", "a.cde"}, "bad size '+5' for --trace-max-mb: whole MiB, from 1 to 1048576"},
    };
    expectRefused(bad);
}

// The name is kept as bytes all the way. Decoding it to QString and encoding it again would
// replace the invalid bytes, and the open would then look for a different file.
TEST(HeadlessRunner, KeepsTheCodeFileNameAsTheSystemGaveIt)
{
    // Not valid UTF-8: no text form of it names the same file.
    const QByteArray name("caf\xe9\xff.cde");
    QString error;
    const auto o = parseRunnerArguments({"--port", "LPT1", name}, &error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->codeFile, name);
}

namespace {

// A port that records which bases were selected and which addresses written.
class RecordingPort final : public PortIo {
public:
    // Reads pass straight to the memory and are not recorded; the tests only ask what was selected
    // and written.
    std::uint8_t portIn(std::uint16_t address) override { return memory.portIn(address); }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        written.insert(address);
        memory.portOut(address, value);
    }
    void selectBase(std::uint16_t base) override { selected.push_back(base); }

    MemoryPort memory;
    // A list, so that order and repeated selections show; the written addresses are a set, where
    // repeated writes to one address count once.
    std::vector<std::uint16_t> selected;
    std::set<std::uint16_t> written;
};

// The order of the members matters, because later ones are built from earlier ones: the texts
// before their streams, errStream before dialogs, the port and the rig before the session, and the
// view last. The view gets the dialogs' message stream so that it can report a failing log on
// standard error.
struct RunnerRig {
    QTemporaryDir dir;
    QString out, err;
    QTextStream outStream{&out}, errStream{&err};
    test::Rig rig;
    StreamDialogs dialogs{errStream};

    // The rig's fakes, but the runner's boxes and a port that records.
    RecordingPort port;
    Session session{Services{port, rig.clock, rig.pump, rig.timers, rig.sound, dialogs}};
    Controller& controller = session.controller();
    StreamLogView view{controller, outStream, dialogs.messages()};

    // Uses open and write on the raw bytes of the name, so that names which are not valid UTF-8
    // can be created. Returns the full path in the same byte form, ready for RunnerOptions.
    QByteArray writeCode(const QByteArray& code, const QByteArray& name = "p.cde")
    {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, code.constData(), static_cast<std::size_t>(code.size())), code.size());
        ::close(fd);
        return path;
    }

    // Goes round parseRunnerArguments, so a bad port name reaches runHeadless itself. The hook
    // must be in place before the run starts, since runHeadless returns only when the run has been
    // stopped or has failed. With the default, the stop comes at yield 500, which leaves the
    // program time to set its outputs.
    int runFile(const QByteArray& path, const QString& portName = QStringLiteral("LPT2"), long yields = 500)
    {
        controller.setView(&view);
        rig.pump.onYield = [this, yields](long n) {
            rig.timers.fireDue();
            if (n == yields)
                controller.stop();
        };
        return runHeadless(session, dialogs, RunnerOptions{portName, path});
    }

    int run(const QByteArray& code, const QString& portName = QStringLiteral("LPT2"), long yields = 500)
    {
        return runFile(writeCode(code), portName, yields);
    }
};

} // namespace

TEST(HeadlessRunner, PrintsTheLogAndExitsZeroWhenStopped)
{
    RunnerRig s;
    // Status 0x88 is the idle 0x80 plus bit 3 for pin 15, which turns input 1 on. Output 2 is bit
    // 1 of the data register, hence the value 2 below. It is still there after the stop, which
    // leaves the outputs as they are.
    s.port.memory.set(633, 0x88); // pin 15 high
    EXPECT_EQ(s.run("input 1 out 2\n"), 0);
    const QStringList lines = s.out.split('\n', Qt::SkipEmptyParts);
    // ASSERT guards the indexing below. Only the ends of the lines are compared, as each entry has
    // other text in front of the event.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Started")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  Stopped")));
    EXPECT_EQ(s.port.memory.at(632), 2);
    EXPECT_TRUE(s.err.isEmpty());
}

TEST(HeadlessRunner, ProgramErrorsGoToStandardErrorAndFail)
{
    RunnerRig s;
    EXPECT_EQ(s.run("input x out 2\n"), 1);
    EXPECT_EQ(s.err, QStringLiteral("Error in Line 1: input x out 2\n")) << "one line, the title not doubled";
    EXPECT_TRUE(s.out.contains(QStringLiteral("Error: x")));
}

// Output 1 is bit 0, so the chosen port reads 1 and the default port must stay 0. A bad name fails
// with the conversion error of the session here, not with the wording the argument parser uses for
// the same mistake.
TEST(HeadlessRunner, UsesTheChosenPortAndReportsMissingFiles)
{
    RunnerRig s;
    EXPECT_EQ(s.run("out 1\n", QStringLiteral("LPT1")), 0);
    EXPECT_EQ(s.port.memory.at(888), 1);
    EXPECT_EQ(s.port.memory.at(632), 0);

    RunnerRig bad;
    EXPECT_EQ(bad.run("out 1\n", QStringLiteral("COM1")), 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("'COM1' is not a valid integer value.")));
}

TEST(HeadlessRunner, RefusesWhatCannotBeACodeFileWithoutDrivingThePort)
{
    RunnerRig s;
    const QString dir = QDir(s.dir.path()).absolutePath();
    const QString big = s.dir.filePath(QStringLiteral("big.cde"));
    // Creates the file empty, because QFile::resize needs an existing one to stretch.
    QFile(big).open(QIODevice::WriteOnly);
    // The cast comes before the shift because 1 << 32 would overflow an int. The size, 4294967296,
    // has 32 zero low bits, so a size cut to 32 bits would look like an empty file and slip under
    // the limit.
    ASSERT_TRUE(QFile::resize(big, qint64(1) << 32)); // sparse: no bytes written
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
        {s.dir.path(), QStringLiteral("Not a regular file")},
        {big, QStringLiteral("The file is too large for a code file (at most 6553600 bytes)")},
        {s.dir.filePath(QStringLiteral("none.cde")), QStringLiteral("No such file or directory")},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so no output or port write carries over; the outer one only
        // lends its directory for the files.
        RunnerRig run;
        RunnerOptions o{QStringLiteral("LPT2"), QFile::encodeName(c.path)};
        EXPECT_EQ(runHeadless(run.session, run.dialogs, o), 1);
        EXPECT_EQ(run.err, QStringLiteral("zendrell-run: Cannot open file \"%1\". %2.\n")
                               .arg(QFileInfo(c.path).absoluteFilePath(), c.reason));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.port.written.empty());
    }
}

TEST(HeadlessRunner, ControlCharactersReachTheTerminalEscaped)
{
    // A message that would clear the screen and retitle the terminal.
    RunnerRig s;
    // The last literal is split because a hex escape takes every hex digit that follows: "\x9b1m"
    // would be read as the single escape \x9b1. 0x9B is the one-character form of ESC [, so
    // escaping ESC alone would not be enough. The program's 'out 51' is what logs this message.
    s.session.fields().messages[1].set(QStringLiteral("alarm\x1b[2J\x1b]0;owned\x07 \x9b" "1m"));
    EXPECT_EQ(s.run("out 51\n"), 0);
    EXPECT_TRUE(s.out.contains(QStringLiteral("  alarm\\x1B[2J\\x1B]0;owned\\x07 \\x9B1m\n"))) << s.out.toStdString();

    // A bad token, in the log and in the box on standard error.
    RunnerRig bad;
    EXPECT_EQ(bad.run("input a\x1b[2J\x1b]0;x\x07 out 2\n"), 1);
    EXPECT_EQ(bad.err, QStringLiteral("Error in Line 1: input a\\x1B[2j\\x1B]0;x\\x07 out 2\n"));
    // (the token loses the control characters at its ends, the BEL here)
    EXPECT_TRUE(bad.out.contains(QStringLiteral("Error: a\\x1B[2j\\x1B]0;x\n"))) << bad.out.toStdString();

    // Checks every character printed, so an escape missed outside the expected phrases shows as
    // well. Newline and tab may pass; the other characters below 0x20, DEL and the range 0x80 to
    // 0x9F may not.
    for (const QString& printed : {s.out, bad.out, bad.err})
        for (const QChar c : printed)
            EXPECT_TRUE(c == u'\n' || c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F)));

    // Tabs and text beyond Latin-1 are printed as they are.
    EXPECT_EQ(escapeControls(u"a\tb \u00e9\u2026\x7f"), QStringLiteral("a\tb \u00e9\u2026\\x7F"));
}

// Covers CR, LF and CR LF, with and without a break after the last line. Both statements have to
// take effect: output 1 gives 1 and output 2 gives 2, so the port reads 3. The code is shown in
// hex on failure because the breaks would not be visible.
TEST(HeadlessRunner, TakesEveryKindOfLineBreak)
{
    for (const QByteArray& code : {QByteArray("out 1\rout 2\r"), QByteArray("out 1\nout 2"), QByteArray("out 1\r\nout 2\r\n")}) {
        RunnerRig s;
        EXPECT_EQ(s.run(code), 0) << code.toHex().constData();
        EXPECT_EQ(s.port.memory.at(632), 3) << code.toHex().constData();
        EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    }
}

// The port asked for is the only port the runner selects or writes: the
// start-up default (LPT2) is never touched, and a port refused touches none.
TEST(HeadlessRunner, TouchesNoPortButTheOneAskedFor)
{
    const struct {
        const char* port;
        int exitCode;
        std::vector<std::uint16_t> selected;
    } cases[] = {
        {"LPT1", 0, {888}},
        {"LPT2", 0, {632}},
        {"0x3BC", 0, {0x3BC}},
        {"zz", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        RunnerRig s;
        EXPECT_EQ(s.run("out 1\n", QString::fromLatin1(c.port)), c.exitCode);
        // Comparing the lists also proves that the base is selected exactly once.
        EXPECT_EQ(s.port.selected, c.selected);
        // The written addresses must equal the bases themselves, so the runner writes the data
        // register alone and leaves status and control, at base + 1 and base + 2, untouched. For
        // the refused port both sides are empty.
        EXPECT_EQ(s.port.written, std::set<std::uint16_t>(c.selected.begin(), c.selected.end()));
    }
}

TEST(HeadlessRunner, OpensFileNamesThatAreNotUtf8)
{
    RunnerRig s;
    const QByteArray path = s.writeCode("out 3\n", "caf\xe9\xff.cde");
    EXPECT_EQ(s.runFile(path, QStringLiteral("LPT1")), 0) << s.err.toStdString();
    // Output 3 is bit 2, so the data register reads 4.
    EXPECT_EQ(s.port.memory.at(888), 4);
    EXPECT_TRUE(s.err.isEmpty());
}

// A line of megabytes stays in the log and the box as the core keeps it, but
// what reaches standard error is cut to a readable length.
TEST(HeadlessRunner, LongLinesAreCutOnStandardError)
{
    // One million characters of code on a single line, which is a program error. The message keeps
    // the start of the line and ends in an ellipsis before the newline.
    RunnerRig s;
    QByteArray many;
    for (int i = 0; i < 500'000; ++i)
        many += "1 ";
    EXPECT_EQ(s.run(many + "out 1\n"), 1);
    EXPECT_TRUE(s.err.startsWith(QStringLiteral("Error in Line 1: 1 1 1 "))) << s.err.left(100).toStdString();
    EXPECT_LT(s.err.size(), 300);
    EXPECT_TRUE(s.err.endsWith(QString(QChar(0x2026)) + QLatin1Char('\n')));

    QString text;
    QTextStream stream(&text);
    StreamDialogs dialogs(stream);
    dialogs.showMessage(BoxIcon::Error, QStringLiteral("Error"),
                        QStringLiteral("short\r\n") + QString(3'000'000, QLatin1Char('x')), BoxPlacement::ProgramError);
    const QStringList lines = text.split(u'\n');
    // One printed line and the empty piece after its newline.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error: short: xxx")));
    // The limit applies to the long line of the text and not to the whole message: the 14
    // characters of "Error: short: " come on top of the 200, making 214.
    EXPECT_EQ(lines[0].size(), QStringLiteral("Error: short: ").size() + 200);
    EXPECT_TRUE(dialogs.failed());
}

namespace {

// A runner whose program file and code file lie in its own folder.
struct ProgramRunnerRig : RunnerRig {
    // Absolute, because the error messages under test name files by their absolute path.
    QString at(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(at(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // An empty port leaves the options at their defaults with portGiven false, so the port in the
    // program file counts. A port passed in sets portGiven and overrides the file, even when it is
    // the default LPT2.
    int runProgram(const QString& name, const QString& port = {}, long yields = 500)
    {
        controller.setView(&view);
        rig.pump.onYield = [this, yields](long n) {
            rig.timers.fireDue();
            if (n == yields)
                controller.stop();
        };
        RunnerOptions o;
        o.codeFile = QFile::encodeName(at(name));
        if (!port.isEmpty()) {
            o.portName = port;
            o.portGiven = true;
        }
        return runHeadless(session, dialogs, o);
    }
};

} // namespace

// Runs the same program twice, first on its own port LPT1 (888), then with LPT2 (632) asked for in
// its place. 'Program=plant.cde' has no folder and is found beside the program file, and the
// upper-case extension still marks a program file. Date1 shows that the [Extended] section is
// loaded too.
TEST(HeadlessRunner, RunsAControllerProgramFileAsStartUpLoadsIt)
{
    for (const QString& port : {QString(), QStringLiteral("LPT2")}) {
        ProgramRunnerRig s;
        s.writeFile("plant.cde", "input 1 out 2\r\n");
        s.writeFile("plant.PRG", "[Zendrell]\r\nPort=LPT1\r\nOutputs=5\r\nInputs=0\r\nProgram=plant.cde\r\n"
                                 "[Extended]\r\nDate1=1\r\n");
        // Inputs active low: pin 15 low is input 1 on, on either port.
        s.port.memory.set(889, 0x80);
        // Both status registers are prepared so that input 1 is on whichever port is used; the
        // data value 2 must then appear on that one alone.
        s.port.memory.set(633, 0x80);
        EXPECT_EQ(s.runProgram("plant.PRG", port), 0) << s.err.toStdString();
        EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
        EXPECT_TRUE(s.out.endsWith(QStringLiteral("  Stopped\n")));
        EXPECT_TRUE(s.session.setup().calendar.latch[1].checked());
        // The program's port, or the one asked for in its place.
        const std::uint16_t used = port.isEmpty() ? 888 : 632;
        const std::uint16_t other = port.isEmpty() ? 632 : 888;
        EXPECT_EQ(s.port.memory.at(used), 2);
        EXPECT_EQ(s.port.memory.at(other), 0);
    }
}

// A program file that cannot be opened is reported under the runner's name, while trouble with its
// contents carries the title 'Zendrell'. A code file named inside it meets the same regular-file
// check as one given directly. In each case the run ends with 1 before any port write.
TEST(HeadlessRunner, AProgramFileThatCannotBeReadOrConvertedDrivesNothing)
{
    struct Case {
        QByteArray program; // empty: no program file at all
        QString message;
    };
    const Case cases[] = {
        {QByteArray(), QStringLiteral("zendrell-run: Cannot open file \"%1\". No such file or directory.\n")},
        {"[Zendrell]\r\nPort=COM1\r\nOutputs=5\r\n", QStringLiteral("Zendrell: 'COM1' is not a valid integer value.\n")},
        {"[Zendrell]\r\nOUTLabel=greenish\r\n", QStringLiteral("Zendrell: 'greenish' is not a valid integer value.\n")},
        {"[Zendrell]\r\nProgram=/dev/zero\r\n",
         QStringLiteral("Zendrell: Cannot open file \"/dev/zero\". Not a regular file.\n")},
    };
    for (const Case& c : cases) {
        ProgramRunnerRig s;
        if (!c.program.isEmpty())
            s.writeFile("p.prg", c.program);
        EXPECT_EQ(s.runProgram("p.prg"), 1);
        // Only the first message has a place for the path; calling arg() on a text without one
        // makes Qt print a warning.
        EXPECT_EQ(s.err, c.message.contains(u'%') ? c.message.arg(s.at("p.prg")) : c.message);
        EXPECT_TRUE(s.out.isEmpty());
        EXPECT_TRUE(s.port.written.empty());
    }
}

// Each box is one line on standard error, its title said once; with the
// journal, the priority comes first.
TEST(HeadlessRunner, EachBoxIsOneLineWithItsPriorityForTheJournal)
{
    const struct {
        BoxIcon icon;
        const char* title;
        const char* text;
        bool journal;
        const char* line;
    } cases[] = {
        {BoxIcon::Error, "Error", "Error in Line 2\r\ninput x out 2", false, "Error in Line 2: input x out 2"},
        {BoxIcon::Error, "Error", "Error: input number is missing or incorrect.", false,
         "Error: input number is missing or incorrect."},
        {BoxIcon::Error, "Zendrell", "'COM1' is not a valid integer value.", false,
         "Zendrell: 'COM1' is not a valid integer value."},
        {BoxIcon::Error, "Error", "Error in Line 2\r\ninput x out 2", true, "<3>Error in Line 2: input x out 2"},
        {BoxIcon::Information, "Zendrell", "Nothing to run.\n\n", true, "<4>Zendrell: Nothing to run."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text;
        QTextStream stream(&text);
        StreamDialogs dialogs(stream, c.journal);
        dialogs.showMessage(c.icon, QString::fromUtf8(c.title), QString::fromUtf8(c.text), BoxPlacement::ProgramError);
        EXPECT_EQ(text, QString::fromUtf8(c.line) + u'\n');
        // An Information box marks the run as failed too.
        EXPECT_TRUE(dialogs.failed());
    }
}

// A log that can no longer be written (standard output closed) is left
// alone, said once on standard error; the run goes on.
TEST(HeadlessRunner, ALogThatCannotBeWrittenIsToldOnce)
{
    RunnerRig s;
    QFile closed; // never opened: every write fails
    QTextStream lost(&closed);
    StreamLogView view(s.controller, lost, s.dialogs.messages());
    s.controller.setView(&view);
    s.rig.pump.onYield = [&](long n) {
        s.rig.timers.fireDue();
        if (n == 500)
            s.controller.stop();
    };
    EXPECT_EQ(runHeadless(s.session, s.dialogs, RunnerOptions{QStringLiteral("LPT2"), s.writeCode("out 1\n")}), 0);
    EXPECT_EQ(s.err.count(u"standard output cannot be written"), 1) << s.err.toStdString();
    EXPECT_EQ(s.port.memory.at(632), 1);
}

// The program file itself is good here, and the error names the code file it points to, resolved
// against the program's folder.
TEST(HeadlessRunner, AProgramFileWhoseCodeFileIsMissingDrivesNothing)
{
    ProgramRunnerRig s;
    s.writeFile("p.prg", "[Zendrell]\r\nOutputs=5\r\nProgram=gone.cde\r\n");
    EXPECT_EQ(s.runProgram("p.prg"), 1);
    EXPECT_EQ(s.err, QStringLiteral("Zendrell: Cannot open file \"%1\". No such file or directory.\n").arg(s.at("gone.cde")));
    EXPECT_TRUE(s.out.isEmpty());
    EXPECT_TRUE(s.port.written.empty());
    // Stronger than no writes: the port is not even selected when the code file fails to load.
    EXPECT_FALSE(s.session.controller().state().portSelected);
}
