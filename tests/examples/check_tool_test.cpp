// zendrell-check on the examples: the real executable passes the motor and
// names the expectation a broken copy fails; JUnit XML as CI servers read it;
// the exit status of every kind of mistake.
#include "example_files.h"

#include "app/zendrell-check/scenario_check.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// Checks the scenario tool from the outside: its exit status, its two output streams and the XML
// report. One helper starts the real executable, the other calls the tool's entry function within
// the test process, and both give back the same record, so the tests read alike. The fixture makes
// a motor program that lacks one rule, which gives known failures to compare with. Status 0 stands
// for success, 1 for a failed expectation and 2 for a mistake in the arguments or files.
struct Checked {
    int status = -1;
    QString out;
    QString err;
};

Checked runCheckProcess(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ZENDRELL_CHECK_PATH), args);
    Checked c;
    // Covers a process that could not be started, ran for more than a minute or crashed. The
    // status then stays -1, which no test expects, and both texts stay empty.
    if (!p.waitForFinished(60'000) || p.exitStatus() != QProcess::NormalExit)
        return c;
    c.status = p.exitCode();
    c.out = QString::fromUtf8(p.readAllStandardOutput());
    c.err = QString::fromUtf8(p.readAllStandardError());
    return c;
}

// The entry function takes its arguments as bytes, as a main function would, so names are first
// put into the encoding the system uses for files. The streams write straight into the result's
// strings.
Checked check(const QStringList& args)
{
    Checked c;
    QTextStream out(&c.out), err(&c.err);
    QByteArrayList bytes;
    for (const QString& a : args)
        bytes << QFile::encodeName(a);
    c.status = runScenarioCheck(bytes, out, err);
    return c;
}

// Returns nothing because ASSERT_TRUE can only leave a void function. A failure ends this helper
// but not its caller, which goes on to its next statement. The file is closed when the function
// returns, so the tool can read it right after.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The motor example copied into a folder, its latch rule removed.
class BrokenMotor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The copy keeps its name, and the changed code file is written beside it, where the
        // program file's reference is looked up.
        ASSERT_TRUE(QFile::copy(exampleFile("motor", ".prg"), tmp.filePath(QStringLiteral("motor.prg"))));
        QFile code(exampleFile("motor", ".cde"));
        ASSERT_TRUE(code.open(QIODevice::ReadOnly));
        QByteArray rules = code.readAll();
        const QByteArray latch = "input 1 or input 9 and not input 2 out 9";
        // Without this check, a reworded rule in the example would make the replacement do
        // nothing, and the copy would run unbroken.
        ASSERT_TRUE(rules.contains(latch));
        writeFile(tmp.filePath(QStringLiteral("motor.cde")), rules.replace(latch, ""));
    }
    QString broken() const { return tmp.filePath(QStringLiteral("motor.prg")); }

    QTemporaryDir tmp;
    // The example's own scenario, not a copy: the good and the broken program are judged by the
    // same lines, and the messages begin with this path.
    const QString scenario = exampleFile("motor", ".scenario");
};

TEST_F(BrokenMotor, TheExecutablePassesTheExampleAndNamesWhatTheCopyFails)
{
    const Checked good = runCheckProcess({exampleFile("motor", ".prg"), scenario});
    EXPECT_EQ(good.status, 0) << good.out.toStdString() << good.err.toStdString();
    // The scenario holds ten expectations. The broken copy's five passed and five failed below add
    // up to the same ten, so the run goes on after a failure.
    EXPECT_EQ(good.out.toStdString(), "10 passed, 0 failed\n");
    EXPECT_EQ(good.err.toStdString(), "");

    const Checked bad = runCheckProcess({broken(), scenario});
    EXPECT_EQ(bad.status, 1);
    // Line 5 of the scenario: "at 0.7 expect data 00000001" after start is pressed.
    EXPECT_TRUE(bad.out.startsWith(scenario + QStringLiteral(":5: at 0.7 s expected data 00000001, saw 00000010\n")))
        << bad.out.toStdString();
    // Bit 7 comes first in the data text, so the last digit of 00000010 is output 1, which is off,
    // and the 1 beside it is output 2.
    EXPECT_TRUE(bad.out.contains(scenario + QStringLiteral(":8: at 1.5 s expected out 1 on, saw off (data 00000010)\n")))
        << bad.out.toStdString();
    EXPECT_TRUE(bad.out.endsWith(QStringLiteral("5 passed, 5 failed\n"))) << bad.out.toStdString();
}

TEST_F(BrokenMotor, WritesJunitXmlWithATestCasePerScenarioAndAFailurePerExpectation)
{
    const QString xmlPath = tmp.filePath(QStringLiteral("results.xml"));
    const Checked c = check({QStringLiteral("--junit"), xmlPath, broken(), scenario, exampleFile("garden", ".scenario")});
    EXPECT_EQ(c.status, 1);

    QFile file(xmlPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList path; // the open elements
    QStringList cases;
    QList<int> failuresPerCase;
    QString suiteTests, suiteFailures, firstFailure;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << xml.name().toString();
            const auto a = xml.attributes();
            // The whole path is compared, so an element counts only at its proper depth.
            if (path == QStringList{"testsuites", "testsuite"}) {
                suiteTests = a.value(QLatin1String("tests")).toString();
                suiteFailures = a.value(QLatin1String("failures")).toString();
            } else if (path == QStringList{"testsuites", "testsuite", "testcase"}) {
                cases << a.value(QLatin1String("name")).toString();
                EXPECT_EQ(a.value(QLatin1String("classname")).toString(), QStringLiteral("motor.prg"));
                EXPECT_FALSE(a.value(QLatin1String("time")).isEmpty());
                // Each test case opens its own counter at zero, and the failure elements inside it
                // raise the last one.
                failuresPerCase << 0;
            } else if (path == QStringList{"testsuites", "testsuite", "testcase", "failure"}) {
                ++failuresPerCase.last();
                if (firstFailure.isEmpty())
                    firstFailure = a.value(QLatin1String("message")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    // The loop also ends at malformed XML, so only this check tells a complete document from one
    // that broke off.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(cases, (QStringList{scenario, exampleFile("garden", ".scenario")}));
    // Five failures for the motor's scenario and four for the garden's, which is played on the
    // motor program too. The suite's own number is 2, since it counts failed test cases and not
    // the nine expectations.
    EXPECT_EQ(failuresPerCase, (QList<int>{5, 4}));
    EXPECT_EQ(suiteTests, QStringLiteral("2"));
    EXPECT_EQ(suiteFailures, QStringLiteral("2"));
    EXPECT_EQ(firstFailure, scenario + QStringLiteral(":5: at 0.7 s expected data 00000001, saw 00000010"));
}

TEST(CheckTool, TellsEveryMistakeWithItsExitStatus)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString bad = tmp.filePath(QStringLiteral("bad.scenario"));
    writeFile(bad, "at 1 pins 15=1\nat 0.5 expect out 1 on\nat 2 pins 3=1\n");
    const QString fine = tmp.filePath(QStringLiteral("fine.scenario"));
    writeFile(fine, "at 0.2 expect out 1 off\n");
    const QString failing = tmp.filePath(QStringLiteral("failing.scenario"));
    writeFile(failing, "at 0.2 expect out 1 on\n");
    const QString noCode = tmp.filePath(QStringLiteral("nocode.prg"));
    writeFile(noCode, "[Zendrell]\nProgram=missing.cde\n");
    const QString motor = exampleFile("motor", ".prg");
    const QString unwritable = tmp.filePath(QStringLiteral("no/such/folder/results.xml"));

    const struct {
        // In the row with --junit, motor and fine, the option takes the motor's path as its file
        // name. The scenario is then read as the program, and no scenario is left.
        QStringList args;
        int status;
        QString err; // its start
    } cases[] = {
        {{}, 2, "zendrell-check: no program file: give PROGRAM.prg and a scenario; try 'zendrell-check --help'\n"},
        {{motor}, 2, "zendrell-check: no scenario: give one or more after the program file;"},
        {{exampleFile("motor", ".cde"), fine}, 2, "zendrell-check: '" + exampleFile("motor", ".cde") + "' is no controller program file"},
        {{"--junit", motor, fine}, 2, "zendrell-check: no scenario"},
        {{"--junit="}, 2, "zendrell-check: option '--junit' needs a file name"},
        {{"--verbose", motor, fine}, 2, "zendrell-check: unrecognized option '--verbose'"},
        {{motor, fine, bad}, 2,
         "zendrell-check: " + bad + ":2: the times go back: 0.5 after a later line\nzendrell-check: " + bad
             + ":3: '3=1': pin 3 is not an input pin (10, 11, 12, 13 or 15)\n"},
        {{motor, tmp.filePath("none.scenario")}, 2, "zendrell-check: " + tmp.filePath("none.scenario") + ": cannot be read"},
        {{noCode, fine}, 2, "zendrell-check: " + noCode + " cannot be run: Zendrell: Cannot open file \""},
        {{tmp.filePath("none.prg"), fine}, 2, "zendrell-check: " + tmp.filePath("none.prg") + " cannot be run: Cannot open file"},
        {{"--junit", unwritable, motor, fine}, 2, "zendrell-check: cannot write " + unwritable},
        {{motor, fine, failing}, 1, ""},
        {{"--", motor, exampleFile("motor", ".scenario")}, 0, ""},
    };
    for (const auto& c : cases) {
        const Checked got = check(c.args);
        EXPECT_EQ(got.status, c.status) << c.args.join(u' ').toStdString() << "\n" << got.out.toStdString() << got.err.toStdString();
        // Any text starts with an empty string, so rows without a message need this exact
        // comparison to show that nothing was written. A failed expectation is told on standard
        // output.
        if (c.err.isEmpty()) {
            EXPECT_EQ(got.err.toStdString(), "") << c.args.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(got.err.startsWith(c.err)) << c.args.join(u' ').toStdString() << ": " << got.err.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(unwritable));
}

TEST(CheckTool, TellsItsUsageAndVersion)
{
    const Checked help = check({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: zendrell-check [--junit FILE] PROGRAM.prg SCENARIO...\n")));
    const Checked version = check({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.toStdString(), "zendrell-check (Zendrell) " ZENDRELL_PROJECT_VERSION "\n");
}

} // namespace
} // namespace zendrell::test
