/*
 * Checks the port tool in two layers. The table tests hand argument lists to parsePortToolArgs and
 * look at the command or error that comes back, with no port involved. The fixture tests call
 * runPortTool in-process on a port folder inside a temporary directory and judge it by exit code,
 * the two text streams and the bytes of the port file. That file holds data, status and control in
 * that order, one byte each. It is also how the tool and a SimulatedPort on the same folder see
 * each other's changes.
 */
#include "support/manual_clock.h"
#include "app/zendrell-port/port_tool.h"
#include "platform/port/simulated_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {
namespace {

using Action = PortToolCommand::Action;
using Pins = std::vector<std::pair<int, bool>>;

// Without --port the base is 632, the same as LPT2. An address beyond 16 bits wraps: 70000 - 65536
// = 4464. Pins are compared as an ordered list, so they must come back in the order given. Help
// and version end the parsing, so '--bogus' after '--version' is no error, while a port read
// before '-h' is kept.
TEST(PortToolArgs, GoodArguments)
{
    const struct {
        QStringList args;
        Action action;
        std::uint16_t base;
        Pins pins;
    } cases[] = {
        {{"show"}, Action::Show, 632, {}},
        {{"--port", "LPT1", "show"}, Action::Show, 888, {}},
        {{"--port", "LPT2", "show"}, Action::Show, 632, {}},
        {{"--port=956", "show"}, Action::Show, 956, {}},
        {{"--port", "$D010", "show"}, Action::Show, 0xD010, {}},
        {{"--port", "70000", "show"}, Action::Show, 4464, {}},
        {{"pins", "15=1"}, Action::Pins, 632, {{15, true}}},
        {{"--port", "LPT1", "pins", "15=1", "13=0", "11=1", "10=0", "12=1"},
         Action::Pins, 888, {{15, true}, {13, false}, {11, true}, {10, false}, {12, true}}},
        {{"--help"}, Action::Help, 632, {}},
        {{"--port", "LPT1", "-h"}, Action::Help, 888, {}},
        {{"--version", "--bogus"}, Action::Version, 632, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const PortToolCommand command = parsePortToolArgs(c.args);
        EXPECT_EQ(command.error, QString());
        EXPECT_EQ(command.action, c.action);
        EXPECT_EQ(command.base, c.base);
        EXPECT_EQ(command.pins, c.pins);
    }
}

// A pin is matched by its text and not by its number: '015' is refused although '15' is accepted.
// The level must be exactly 0 or 1.
TEST(PortToolArgs, BadArgumentsAreExplained)
{
    const struct {
        QStringList args;
        const char* errorHas;
    } cases[] = {
        {{}, "no command"},
        {{"--port", "LPT1"}, "no command"},
        {{"--port"}, "--port needs a port"},
        {{"--port", "LPT3", "show"}, "'LPT3' is not a port"},
        {{"--port", "", "show"}, "'' is not a port"},
        {{"--port", "1", "--port", "2", "show"}, "--port given twice"},
        {{"--verbose", "show"}, "unrecognized option '--verbose'"},
        {{"status"}, "unknown command 'status'"},
        {{"show", "15=1"}, "'show' takes no arguments"},
        {{"pins"}, "needs at least one PIN=LEVEL"},
        {{"pins", "15"}, "'15' is not PIN=LEVEL"},
        {{"pins", "15=2"}, "'15=2' is not PIN=LEVEL"},
        {{"pins", "15=high"}, "'15=high' is not PIN=LEVEL"},
        {{"pins", "=1"}, "'=1' is not PIN=LEVEL"},
        {{"pins", "x=1"}, "'x=1' is not PIN=LEVEL"},
        {{"pins", "14=1"}, "pin 14 is not an input pin"},
        {{"pins", "2=1"}, "pin 2 is not an input pin"},
        {{"pins", "015=1"}, "pin 015 is not an input pin"},
        {{"pins", "15=1", "9=0"}, "pin 9 is not an input pin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const PortToolCommand command = parsePortToolArgs(c.args);
        EXPECT_TRUE(command.error.contains(QString::fromLatin1(c.errorHas))) << command.error.toStdString();
    }
}

class PortToolTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    ManualClock clock;
    // Must stay below tmp, whose path its initializer reads.
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    QString out;
    QString err;

    // Clears both texts first, so an expectation sees the output of the last run only.
    int run(const QStringList& args)
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        return runPortTool(args, place, clock, o, e);
    }
    // Gives an empty array when the file cannot be opened, so comparing with QByteArray() also
    // passes for a port that has no file yet.
    QByteArray fileBytes(std::uint16_t base)
    {
        QFile f(place.fileFor(base));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PortToolTest, ShowPrintsTheRegistersOfANewPort)
{
    EXPECT_EQ(run({"show"}), 0);
    EXPECT_EQ(out, "data=0 status=128 control=0\n");
    EXPECT_EQ(err, QString());
    EXPECT_EQ(fileBytes(632), QByteArray("\x00\x80\x00", 3));
}

TEST_F(PortToolTest, PinsDriveTheStatusRegisterOfThatPort)
{
    EXPECT_EQ(run({"--port", "LPT1", "pins", "15=1", "11=1"}), 0);
    EXPECT_EQ(out, QString());
    EXPECT_EQ(fileBytes(888), QByteArray("\x00\x08\x00", 3)) << "pin 15 sets bit 3, pin 11 high clears bit 7";
    EXPECT_EQ(fileBytes(632), QByteArray()) << "LPT2 untouched";

    // Starts from the status 0x08 left in the file. Pins 13, 12 and 10 set bits 4, 5 and 6, pin 15
    // low clears bit 3 and pin 11 low sets bit 7: 0x10 + 0x20 + 0x40 + 0x80 = 240.
    EXPECT_EQ(run({"--port", "888", "pins", "13=1", "15=0", "12=1", "10=1", "11=0"}), 0);
    EXPECT_EQ(run({"--port", "0x378", "show"}), 0);
    EXPECT_EQ(out, "data=0 status=240 control=0\n");
}

TEST_F(PortToolTest, ShowSeesWhatAControllerWrote)
{
    ASSERT_EQ(run({"show"}), 0);
    QFile f(place.fileFor(632));
    // ReadWrite keeps the existing bytes, so only the data byte changes and status stays 128;
    // WriteOnly would truncate the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("\x2A", 1);
    f.close();
    EXPECT_EQ(run({"show"}), 0);
    EXPECT_EQ(out, "data=42 status=128 control=0\n");
}

TEST_F(PortToolTest, DrivesThePinsBesideARunningController)
{
    // Stays open while the tool runs, so both use the port file at once. Pin 15 adds 0x08 to the
    // initial 0x80, giving 0x88, and the data value 5 must survive.
    SimulatedPort controller(632, place, clock);
    controller.out(DataRegister, 5);
    EXPECT_EQ(run({"pins", "15=1"}), 0) << err.toStdString();
    EXPECT_EQ(controller.in(StatusRegister), 0x88);
    EXPECT_EQ(run({"show"}), 0);
    EXPECT_EQ(out, "data=5 status=136 control=0\n");
    EXPECT_FALSE(controller.failing());
}

TEST_F(PortToolTest, BadArgumentsExitWithAMessageAndTouchNothing)
{
    // Exit code 2 means bad arguments; a port that cannot be used gives 1.
    EXPECT_EQ(run({"pins", "14=1"}), 2);
    EXPECT_EQ(err, u"zendrell-port: '14=1': pin 14 is not an input pin (10, 11, 12, 13 or 15); "
                   u"try 'zendrell-port --help'\n");
    EXPECT_EQ(out, QString());
    EXPECT_FALSE(QFile::exists(place.fileFor(632)));
}

TEST_F(PortToolTest, AnUnusablePortFolderIsReported)
{
    ASSERT_EQ(::mkdir(place.folder.toLocal8Bit().constData(), 0777), 0);
    // mkdir's mode is reduced by the umask, so the open permissions have to be set again
    // explicitly.
    ASSERT_EQ(::chmod(place.folder.toLocal8Bit().constData(), 0777), 0);
    EXPECT_EQ(run({"pins", "15=1"}), 1);
    EXPECT_TRUE(err.contains(u"open to other users")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(place.fileFor(632)));
}

TEST_F(PortToolTest, HelpShowsUsage)
{
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(out.startsWith(u"Usage: zendrell-port [--port PORT] show\n")) << out.toStdString();
    EXPECT_EQ(err, QString());
}

} // namespace
} // namespace zendrell
