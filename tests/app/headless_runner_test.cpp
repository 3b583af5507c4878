/*
 * Tests the headless runner inside the test process, on a session whose port, clock, pump, timers
 * and sound come from the test rig. A test writes its program to a temporary folder and hands the
 * path to runHeadless; a hook on the pump fires due timers and stops the controller after a set
 * number of yields. What is then compared is the exit status, the log text, the error text and the
 * bytes at the port's addresses. Output n shows as bit n-1 of the data byte.
 */
#include "app/headless_runner.h"
#include "support/rig.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;

TEST(HeadlessRunner, ParsesItsArguments)
{
    QString error;
    auto o = parseRunnerArguments({"--port", "LPT1", "a.cde"}, &error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->portName, QStringLiteral("LPT1"));
    EXPECT_EQ(o->codeFile, QStringLiteral("a.cde"));
    // Without --port the runner falls back to LPT2.
    EXPECT_EQ(parseRunnerArguments({"b.cde"}, &error)->portName, QStringLiteral("LPT2"));
    for (const QStringList& bad : {QStringList{}, QStringList{"--port"}, QStringList{"--bogus", "a"}, QStringList{"a", "b"}}) {
        // Cleared for each row, so the message found below must come from this row's call.
        error.clear();
        EXPECT_FALSE(parseRunnerArguments(bad, &error)) << bad.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

// The members are built in the order they are declared, and that order matters: the strings come
// before the streams that write to them, the dialogs before the session that uses them, and the
// controller before its view.
struct RunnerRig {
    QTemporaryDir dir;
    QString out, err;
    QTextStream outStream{&out}, errStream{&err};
    test::Rig rig;
    StreamDialogs dialogs{errStream};

    // The rig's controller, but with the runner's boxes.
    MemoryPort& port = rig.port;
    Session session{Services{rig.port, rig.clock, rig.pump, rig.timers, rig.sound, dialogs}};
    Controller& controller = session.controller();
    StreamLogView view{controller, outStream};

    int run(const QByteArray& code, const QString& portName = QStringLiteral("LPT2"), long yields = 500)
    {
        const QString path = dir.filePath(QStringLiteral("p.cde"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(code);
        // Closed before the run, so that the code is on disk when the runner opens the file.
        f.close();
        controller.setView(&view);
        // A code file is scanned over and over, so this stop is what lets a good program return.
        // Timers fire here too, between scans.
        rig.pump.onYield = [this, yields](long n) {
            rig.timers.fireDue();
            if (n == yields)
                controller.stop();
        };
        return runHeadless(session, dialogs, RunnerOptions{portName, path}, errStream);
    }
};

} // namespace

TEST(HeadlessRunner, PrintsTheLogAndExitsZeroWhenStopped)
{
    RunnerRig s;
    // The inputs are read one address above the outputs: 633 for LPT2, whose output byte is at
    // 632. The 0x08 in 0x88 is the bit of pin 15.
    s.port.set(633, 0x88); // pin 15 high
    EXPECT_EQ(s.run("input 1 out 2\n"), 0);
    const QStringList lines = s.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Started")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  Stopped")));
    EXPECT_EQ(s.port.at(632), 2);
    EXPECT_TRUE(s.err.isEmpty());
}

TEST(HeadlessRunner, ProgramErrorsGoToStandardErrorAndFail)
{
    RunnerRig s;
    // The error box goes to standard error, while the log, with its own error line, stays on
    // standard output.
    EXPECT_EQ(s.run("input x out 2\n"), 1);
    EXPECT_EQ(s.err, QStringLiteral("Error: Error in Line 1\ninput x out 2\n"));
    EXPECT_TRUE(s.out.contains(QStringLiteral("Error: x")));
}

TEST(HeadlessRunner, UsesTheChosenPortAndReportsMissingFiles)
{
    RunnerRig s;
    EXPECT_EQ(s.run("out 1\n", QStringLiteral("LPT1")), 0);
    EXPECT_EQ(s.port.at(888), 1);
    // The port that was not chosen is left at zero.
    EXPECT_EQ(s.port.at(632), 0);

    RunnerRig bad;
    EXPECT_EQ(bad.run("out 1\n", QStringLiteral("COM1")), 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("'COM1' is not a valid integer value.")));

}

TEST(HeadlessRunner, RefusesWhatCannotBeACodeFileWithoutDrivingThePort)
{
    // This rig only lends its folder; each case below runs in a rig of its own, so its count of
    // writes starts afresh.
    RunnerRig s;
    const QString dir = QDir(s.dir.path()).absolutePath();
    const QString big = s.dir.filePath(QStringLiteral("big.cde"));
    QFile(big).open(QIODevice::WriteOnly);
    // The shift needs 64 bits: 1 << 32 is 4294967296 bytes, far above the limit of 6553600.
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
        RunnerRig run;
        RunnerOptions o{QStringLiteral("LPT2"), c.path};
        // Called directly, without the hook that stops a run: these files are refused before any
        // scan begins.
        EXPECT_EQ(runHeadless(run.session, run.dialogs, o, run.errStream), 1);
        EXPECT_EQ(run.err, QStringLiteral("zendrell-run: Cannot open file \"%1\". %2.\n")
                               .arg(QFileInfo(c.path).absoluteFilePath(), c.reason));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.port.writes, 0);
    }
}

TEST(HeadlessRunner, TakesEveryKindOfLineBreak)
{
    // A lone CR, a lone LF with no break at the end, and CR LF. Both lines must be seen for the
    // byte to be 1 + 2 = 3.
    for (const QByteArray& code : {QByteArray("out 1\rout 2\r"), QByteArray("out 1\nout 2"), QByteArray("out 1\r\nout 2\r\n")}) {
        RunnerRig s;
        // Hex makes the line breaks visible in a failure message.
        EXPECT_EQ(s.run(code), 0) << code.toHex().constData();
        EXPECT_EQ(s.port.at(632), 3) << code.toHex().constData();
        EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
    }
}

namespace {

// A runner whose program file and code file lie in its own folder.
struct ProgramRunnerRig : RunnerRig {
    QString at(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }
    // The file is closed when f goes out of scope, so it is complete when this returns.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(at(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    int runProgram(const QString& name, const QString& port = {}, long yields = 500)
    {
        controller.setView(&view);
        rig.pump.onYield = [this, yields](long n) {
            rig.timers.fireDue();
            if (n == yields)
                controller.stop();
        };
        RunnerOptions o;
        o.codeFile = at(name);
        // With no port asked for, portGiven keeps its default and the Port line of the program
        // file decides.
        if (!port.isEmpty()) {
            o.portName = port;
            o.portGiven = true;
        }
        return runHeadless(session, dialogs, o, errStream);
    }
};

} // namespace

TEST(HeadlessRunner, RunsAControllerProgramFileAsStartUpLoadsIt)
{
    // The first pass takes LPT1 from the file, the second puts LPT2 in its place.
    for (const QString& port : {QString(), QStringLiteral("LPT2")}) {
        ProgramRunnerRig s;
        s.writeFile("plant.cde", "input 1 out 2\r\n");
        s.writeFile("plant.PRG", "[Zendrell]\r\nPort=LPT1\r\nOutputs=5\r\nInputs=0\r\nProgram=plant.cde\r\n"
                                 "[Extended]\r\nDate1=1\r\n");
        // Inputs active low: pin 15 low is input 1 on, on either port.
        s.port.set(889, 0x80);
        // Both ports show the same inputs, so the result tells only which one was driven. In 0x80
        // the 0x08 bit is clear: pin 15 is low, which Inputs=0 reads as on, and output 2 gives the
        // byte 2.
        s.port.set(633, 0x80);
        EXPECT_EQ(s.runProgram("plant.PRG", port), 0) << s.err.toStdString();
        EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
        EXPECT_TRUE(s.out.endsWith(QStringLiteral("  Stopped\n")));
        EXPECT_TRUE(s.session.setup().calendar.latch[1].checked());
        // The program's port, or the one asked for in its place.
        const std::uint16_t used = port.isEmpty() ? 888 : 632;
        const std::uint16_t other = port.isEmpty() ? 632 : 888;
        EXPECT_EQ(s.port.at(used), 2);
        EXPECT_EQ(s.port.at(other), 0);
    }
}

TEST(HeadlessRunner, AProgramFileThatCannotBeReadOrConvertedDrivesNothing)
{
    struct Case {
        QByteArray program; // empty: no program file at all
        QString message;
    };
    // The prefix tells the two sources apart: "zendrell-run:" when the file given cannot be
    // opened, "Zendrell:" when something inside the program file fails.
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
        // Only a message with a place marker takes the path; the others are compared as they
        // stand.
        EXPECT_EQ(s.err, c.message.contains(u'%') ? c.message.arg(s.at("p.prg")) : c.message);
        EXPECT_TRUE(s.out.isEmpty());
        // Holds even for the program with Outputs=5: its port name fails before the byte is
        // written.
        EXPECT_EQ(s.port.writes, 0);
    }
}
