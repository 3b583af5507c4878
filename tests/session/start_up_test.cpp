/*
 * Checks what Session::startUp leaves behind and, above all, in which order it touches the port. A
 * recording port turns each access into a string, so a test can compare the whole sequence with a
 * list. The base fixture starts without a program file; the derived one writes a program and a
 * settings file into a temporary folder, points the session at them with setPlaces and then
 * starts. Tests that run through several cases build a new session for each, so that nothing
 * carries over from the case before.
 */
#include "session/session.h"

#include "files/ini_file.h"
#include "support/fake_dialogs.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zendrell {
namespace {

// Records the port accesses in order, selections included.
class OrderPort final : public PortIo {
public:
    // Addresses are written in decimal, so LPT2 shows as 632 and LPT1 as 888. Reads are recorded
    // as well: a stray portIn during start-up would make the comparisons with an expected list
    // fail.
    QStringList events;
    std::uint8_t portIn(std::uint16_t address) override
    {
        events << QStringLiteral("in %1").arg(address);
        return 0;
    }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        events << QStringLiteral("out %1 %2").arg(address).arg(value);
    }
    void selectBase(std::uint16_t base) override { events << QStringLiteral("select %1").arg(base); }
};

// The order of the members matters. They are initialised from top to bottom, and the session is
// built from the port, clock, pump, timers, sound and dialogs above it; the two references below
// it are taken from the finished session.
struct StartUpTest : ::testing::Test {
    OrderPort port;
    ManualClock clock;
    ManualTimerService timers{clock};
    NullPump pump;
    NullSound sound;
    test::FakeDialogs dialogs;
    Session session{Services{port, clock, pump, timers, sound, dialogs}};
    Controller& controller = session.controller();
    SetupModel& setup = session.setupModel();
};

// The state is first made to differ from the defaults, so that the checks afterwards prove startUp
// set the values and did not merely find them there.
TEST_F(StartUpTest, SetsTheDefaultsAndCommitsZeroToTheSelectedPort)
{
    controller.mutableState().stopRequested = false;
    controller.setOutput(QStringLiteral("91"), true);
    ASSERT_TRUE(controller.soundPlayed());
    setup.outputsDisabled = true;
    setup.inputsActiveHigh = false;
    setup.programSaved = true;
    controller.mutableState().testerToggles[3] = true;
    controller.mutableLog().setCursor(17);
    // Drops whatever the preparation above recorded, so that the list compared at the end holds
    // start-up's own accesses alone.
    port.events.clear();

    EXPECT_TRUE(session.startUp());

    const ControllerState& s = controller.state();
    EXPECT_EQ(setup.portName, QStringLiteral("LPT2"));
    EXPECT_EQ(s.portAddress, 632);
    EXPECT_EQ(controller.checkedLpt(), 2);
    EXPECT_TRUE(setup.inputsActiveHigh);
    EXPECT_FALSE(setup.outputsDisabled);
    EXPECT_FALSE(controller.soundPlayed());
    EXPECT_TRUE(s.stopRequested);
    EXPECT_FALSE(setup.programSaved);
    EXPECT_EQ(setup.outputByte, 0);
    // The toggles are counted from 1 to 8. Number 3 was switched on above, so the loop fails if
    // start-up leaves the toggles as they are.
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(s.testerToggles[static_cast<std::size_t>(k)]) << k;
    EXPECT_EQ(controller.log().cursor(), 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(setup.timerPresets[static_cast<std::size_t>(k)].text(), QStringLiteral("1000"));
        EXPECT_EQ(setup.counterPresets[static_cast<std::size_t>(k)].text(), QStringLiteral("0"));
        EXPECT_EQ(controller.counters().display(k).text(), QStringLiteral("0"));
    }
    EXPECT_EQ(setup.flash.text(), QStringLiteral("1000"));
    EXPECT_EQ(controller.testerDecimal().text(), QStringLiteral("0"));
    EXPECT_EQ(controller.testerHex().text(), QStringLiteral("00"));
    EXPECT_EQ(controller.outputLamps(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());

    // Nothing reaches the port before it is selected; then the byte is
    // committed and committed again by the Send Dec.
    EXPECT_EQ(port.events, (QStringList{QStringLiteral("select 632"), QStringLiteral("out 632 0"),
                                        QStringLiteral("out 632 0")}));
}

// The port writes made by start-up must leave no trace in the event log: each line is checked, not
// just the first.
TEST_F(StartUpTest, WritesNothingToTheLog)
{
    session.startUp();
    for (int i = 0; i < EventLog::LineCount; ++i)
        EXPECT_TRUE(controller.log().line(i).isEmpty()) << i;
}

// Start-up with a settings file that names a controller program file.
struct StartUpFromFileTest : StartUpTest {
    // Every test gets a new fixture and with it a new folder, which QTemporaryDir removes at the
    // end, so no file is seen by another test.
    QTemporaryDir dir;
    // Builds the path without asking whether the file exists, so it also serves for the names of
    // files that are meant to be missing.
    QString at(const QString& name) const { return QDir(dir.path()).absoluteFilePath(name); }
    // Returns void because ASSERT_TRUE needs that. The QFile closes as it goes out of scope, so
    // the bytes are on disk before startUp reads them.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes the program file and the settings file naming it, then starts.
    bool startWith(const QByteArray& program)
    {
        writeFile(QStringLiteral("p.prg"), program);
        // The settings file names the program by its absolute path, so the lookup does not depend
        // on the directory the tests run in.
        writeFile(QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=" + at(QStringLiteral("p.prg")).toUtf8() + "\r\n");
        session.files().setPlaces({at(QStringLiteral("zendrell.ini")), dir.path()});
        port.events.clear();
        return session.startUp();
    }
};

TEST_F(StartUpFromFileTest, LoadsTheLastProgramAndPutsItsOutputByteBackOnThePort)
{
    // The code file has to exist before startWith, because start-up loads it together with the
    // program. The program names it as plain p.cde, and it is found in the temporary folder.
    writeFile(QStringLiteral("p.cde"), "input 1 out 1");
    // Outputs=5 is 1 + 4, bits 0 and 2, hence lamps 1 and 3 below. Inputs=0 turns inputsActiveHigh
    // off, which the defaults have on.
    ASSERT_TRUE(startWith("[Zendrell]\r\nPort=LPT1\r\nOutputs=5\r\nInputs=0\r\nProgram=p.cde\r\n"
                          "Label1=Start\r\nTimer1=250\r\n"));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(setup.programPath, at(QStringLiteral("p.prg")));
    EXPECT_TRUE(setup.programSaved);
    EXPECT_EQ(setup.code.text(), QStringLiteral("input 1 out 1"));
    EXPECT_EQ(setup.inputCaptions[1], QStringLiteral("Start"));
    EXPECT_EQ(setup.inputLabels[1].text(), QStringLiteral("Start"));
    EXPECT_EQ(setup.timerPresets[1].text(), QStringLiteral("250"));
    EXPECT_FALSE(setup.inputsActiveHigh);
    EXPECT_EQ(controller.checkedLpt(), 1);
    // The byte is committed, then read back from the tester's Decimal field
    // and shown: lamps 1 and 3, their tester toggles set.
    EXPECT_EQ(port.events, (QStringList{QStringLiteral("select 888"), QStringLiteral("out 888 5"),
                                        QStringLiteral("out 888 5")}));
    EXPECT_EQ(controller.outputLamps(), 5);
    const auto& toggles = controller.state().testerToggles;
    EXPECT_TRUE(toggles[1] && toggles[3] && !toggles[2]);
}

TEST_F(StartUpFromFileTest, DisabledOutputsWriteNothingAndShowTheNotice)
{
    ASSERT_TRUE(startWith("[Zendrell]\r\nDebug=1\r\nOutputs=5\r\n"));
    // The port is still selected, at 632 because the program names none, but neither the 5 nor a
    // zero is written to it.
    EXPECT_EQ(port.events, QStringList{QStringLiteral("select 632")});
    EXPECT_TRUE(session.portMenu().outputsDisabledNoticeShown());
}

// A missing program named by the settings file is no failure: startUp returns true and the path is
// kept. A missing program given in the options is treated differently, with a box and an empty
// path, as the missing.prg case further down shows.
TEST_F(StartUpFromFileTest, ANamedProgramThatIsGoneGivesTheDefaultsWithoutAMessage)
{
    writeFile(QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=" + at(QStringLiteral("gone.prg")).toUtf8() + "\r\n");
    session.files().setPlaces({at(QStringLiteral("zendrell.ini")), dir.path()});
    EXPECT_TRUE(session.startUp());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(setup.programPath, at(QStringLiteral("gone.prg")));
    EXPECT_FALSE(setup.programSaved);
    EXPECT_EQ(setup.timerPresets[1].text(), QStringLiteral("1000"));
}

// Here a value inside a readable program file is bad. A port name that is not known is taken as a
// number, so COM1 gives the integer message, and so does a colour that cannot be read. startUp
// returns false with no port selected.
TEST_F(StartUpFromFileTest, AFailingStepEndsTheSequenceBeforeAnyPortIsTouched)
{
    struct Case {
        QByteArray program;
        QString box;
    };
    const Case cases[] = {
        {"[Zendrell]\r\nPort=COM1\r\nOutputs=5\r\n", QStringLiteral("'COM1' is not a valid integer value.")},
        {"[Zendrell]\r\nINLabel=pinkish\r\n", QStringLiteral("'pinkish' is not a valid integer value.")},
    };
    for (const Case& c : cases) {
        // The port and the dialogs are new for each case, so one box and an empty event list can
        // be expected every time. They are declared before the session that uses them and so
        // outlive it.
        OrderPort freshPort;
        test::FakeDialogs freshDialogs;
        Session fresh{Services{freshPort, clock, pump, timers, sound, freshDialogs}};
        writeFile(QStringLiteral("p.prg"), c.program);
        writeFile(QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=" + at(QStringLiteral("p.prg")).toUtf8() + "\r\n");
        fresh.files().setPlaces({at(QStringLiteral("zendrell.ini")), dir.path()});
        EXPECT_FALSE(fresh.startUp());
        // Has to be an ASSERT: the next lines index the first box, which must not happen when
        // there is none.
        ASSERT_EQ(freshDialogs.boxes.size(), 1u);
        EXPECT_EQ(freshDialogs.boxes[0].title, QStringLiteral("Zendrell"));
        EXPECT_EQ(freshDialogs.boxes[0].text, c.box);
        EXPECT_TRUE(freshPort.events.isEmpty()) << freshPort.events.join(u',').toStdString();
        EXPECT_FALSE(fresh.controller().state().portSelected);
        // A run now drives nothing: no address is selected.
        fresh.setupModel().code.set(QStringLiteral("out 1"));
        // The stop request is cleared first, so that it cannot be the reason why the output stays
        // off the port.
        fresh.controller().mutableState().stopRequested = false;
        fresh.controller().setOutput(QStringLiteral("1"), true);
        EXPECT_TRUE(freshPort.events.isEmpty());
    }
}

TEST_F(StartUpFromFileTest, AProgramThatCannotBeReadStartsAsANewProgramAndSaysWhichFile)
{
    // The last program (or the one given) cannot be read: its box names the
    // file, and the window starts whole, as with no program file, without a
    // path that a later Save All would write over.
    const QString fifo = at(QStringLiteral("fifo.prg"));
    // A named pipe with no writer would block a plain open for reading, so start-up has to turn it
    // down by its type for this test to end at all.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One byte over the limit, the smallest size that must be refused.
    writeFile(QStringLiteral("big.prg"), QByteArray(MaxIniFileBytes + 1, ';'));
    // This program file itself can be read, but its code file is missing. The label and the 250
    // must then not be taken over either: the program loads whole or not at all.
    writeFile(QStringLiteral("nocode.prg"), "[Zendrell]\r\nLabel1=Start\r\nTimer1=250\r\nProgram=gone.cde\r\n");
    writeFile(QStringLiteral("devcode.prg"), "[Zendrell]\r\nLabel1=Start\r\nProgram=/dev/null\r\n");
    struct Case {
        QString program;
        bool given; // named on the command line rather than by the settings file
        QString box;
    };
    // Only the last case is given in the options. The same missing file named by the settings
    // would start silently with the defaults.
    const Case cases[] = {
        {fifo, false, QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(fifo)},
        {at(QStringLiteral("big.prg")), false, QStringLiteral("Cannot open file \"%1\". The file is too large (at most %2 bytes).").arg(at(QStringLiteral("big.prg"))).arg(MaxIniFileBytes)},
        {at(QStringLiteral("nocode.prg")), false, QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(at(QStringLiteral("gone.cde")))},
        {at(QStringLiteral("devcode.prg")), false, QStringLiteral("Cannot open file \"/dev/null\". Not a regular file.")},
        {at(QStringLiteral("missing.prg")), true, QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(at(QStringLiteral("missing.prg")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        OrderPort freshPort;
        test::FakeDialogs freshDialogs;
        Session fresh{Services{freshPort, clock, pump, timers, sound, freshDialogs}};
        fresh.setupModel().code.set(QStringLiteral("out 1")); // what an earlier program left
        writeFile(QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=" + c.program.toUtf8() + "\r\n");
        fresh.files().setPlaces({at(QStringLiteral("zendrell.ini")), dir.path()});
        StartUpOptions options;
        if (c.given)
            options.programFile = c.program;
        // The result is false although start-up runs to its end: the checks below find the port
        // selected and zero committed, as in a start without a program.
        EXPECT_FALSE(fresh.startUp(options));
        ASSERT_EQ(freshDialogs.boxes.size(), 1u);
        EXPECT_EQ(freshDialogs.boxes[0].title, QStringLiteral("Zendrell"));
        EXPECT_EQ(freshDialogs.boxes[0].text, c.box);
        const SetupModel& s = fresh.setup();
        EXPECT_EQ(s.programPath, QString());
        EXPECT_FALSE(s.programSaved);
        EXPECT_EQ(s.inputCaptions[1], QString()); // nothing of the file was taken
        EXPECT_EQ(s.timerPresets[1].text(), QStringLiteral("1000"));
        EXPECT_EQ(s.counterPresets[1].text(), QStringLiteral("0"));
        EXPECT_EQ(s.flash.text(), QStringLiteral("1000"));
        EXPECT_EQ(freshPort.events, (QStringList{QStringLiteral("select 632"), QStringLiteral("out 632 0"),
                                                 QStringLiteral("out 632 0")}));
        EXPECT_EQ(fresh.tester().inputsCaption(), QStringLiteral("LPT2: Inputs"));
    }
}

// The same kind of unreadable program as nocode.prg above, but endAtUnreadableProgram makes
// start-up stop there instead of going on with a new program. The box is still shown, while no
// address is selected and no zero is sent.
TEST_F(StartUpFromFileTest, TheRunnerEndsAtAProgramThatCannotBeReadBeforeAnyPortIsTouched)
{
    writeFile(QStringLiteral("nocode.prg"), "[Zendrell]\r\nOutputs=5\r\nProgram=gone.cde\r\n");
    StartUpOptions options;
    options.programFile = at(QStringLiteral("nocode.prg"));
    options.endAtUnreadableProgram = true;
    port.events.clear();
    EXPECT_FALSE(session.startUp(options));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                                               .arg(at(QStringLiteral("gone.cde")))});
    EXPECT_TRUE(port.events.isEmpty());
    EXPECT_FALSE(controller.state().portSelected);
}

// Each option overrides one source: programFile wins over Program in the settings file, and
// portName over the Port=LPT1 inside q.prg. The output byte 2 still comes from the program.
TEST_F(StartUpFromFileTest, AGivenProgramFileAndPortTakeThePlaceOfTheSettings)
{
    writeFile(QStringLiteral("q.prg"), "[Zendrell]\r\nPort=LPT1\r\nOutputs=2\r\n");
    writeFile(QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=/elsewhere.prg\r\n");
    session.files().setPlaces({at(QStringLiteral("zendrell.ini")), dir.path()});
    StartUpOptions options;
    options.programFile = at(QStringLiteral("q.prg"));
    // 0x3BC is 3 * 256 + 11 * 16 + 12 = 956, the address expected in the events.
    options.portName = QStringLiteral("0x3BC");
    EXPECT_TRUE(session.startUp(options));
    EXPECT_EQ(setup.programPath, at(QStringLiteral("q.prg")));
    EXPECT_EQ(port.events, (QStringList{QStringLiteral("select 956"), QStringLiteral("out 956 2"),
                                        QStringLiteral("out 956 2")}));
}

} // namespace
} // namespace zendrell
