/*
 * Runs an IoTester against a simulated port and checks what it writes, reads and shows: output
 * lamps, the decimal and hex fields, bit toggles, input lamps, read-outs and panel captions. Most
 * tests work through a fixture built on a Rig. poll() does not return until a stop is requested,
 * so a test acts during it from the yield hook, where a script or a lambda changes the inputs,
 * looks at the page and asks for the stop. That request stays set after poll() returns, so tests
 * that poll again withdraw it first.
 */
#include "base/conversion_error.h"
#include "support/rig.h"
#include "support/yield_script.h"
#include "tester/io_tester.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

struct IoTesterTest : ::testing::Test {
    // Declared first because the references below bind to objects inside it while the fixture is
    // being constructed.
    Rig rig;
    Controller& c = rig.controller;
    IoTester& tester = rig.session.tester();
    YieldScript script;

    IoTesterTest()
    {
        // Looks up the member script at each yield, so a test can assign a new YieldScript and the
        // hook needs no rewiring.
        rig.onYield = [this](long n) { script.at(n); };
        // Ends the polling when the script gives up; without it a condition that never comes true
        // would keep poll() from returning.
        script.giveUp = [this] {
            tester.requestPollStop();
            c.stop();
        };
    }

    // Indexed by the button number itself, 1 to 8, not by the bit number 0 to 7.
    bool toggle(int n) const { return c.state().testerToggles[static_cast<std::size_t>(n)]; }
    void sendDecimal(const QString& text)
    {
        c.testerDecimal().set(text);
        tester.sendDecimal();
    }
    QStringList fields() const { return {c.testerDecimal().text(), c.testerHex().text()}; }
    // Polls for `passes` passes, running `check` at the yield of the last one.
    void pollFor(std::uint64_t passes, const std::function<void()>& check = {})
    {
        // Passes are counted from here. A pass is added to passes() after its yield, hence the + 1
        // below: from 0, with 1000 passes asked for, the check runs when passes() reads 999,
        // inside the yield of the 1000th.
        const std::uint64_t start = tester.passes();
        script.when(QStringLiteral("check"), [this, start, passes] { return tester.passes() - start + 1 >= passes; },
                    [this, check] {
                        // Calling an empty std::function throws, and the default argument is
                        // empty.
                        if (check)
                            check();
                        // Requested after the check, so that the check still sees the page
                        // polling; the end of polling clears the outputs.
                        tester.requestPollStop();
                    });
        tester.poll();
        // A failed ASSERT leaves just this helper, so the calling test still goes on to its own
        // checks and clean-up.
        ASSERT_FALSE(script.gaveUp());
    }
};

TEST_F(IoTesterTest, BitButtonDrivesItsBitAloneOnThePage)
{
    // LPT2, outputs enabled: button 3 lights d3 and writes 4 to 632.
    tester.clickBit(3);
    EXPECT_EQ(rig.port.at(632), 4);
    // Button n stands for bit n - 1, so button 3 gives 1 << 2 = 0x04.
    EXPECT_EQ(c.testerOutputLamps(), 0x04);
    EXPECT_EQ(fields(), (QStringList{"4", "04"}));
    EXPECT_TRUE(toggle(3));
    // Not through the Controller page's lamps, no other toggle moves.
    EXPECT_EQ(c.outputLamps(), 0);
    for (int n : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_FALSE(toggle(n)) << n;

    // The toggle goes back to 0 and takes the bit with it. The hex field keeps two digits, "00".
    tester.clickBit(3);
    EXPECT_EQ(rig.port.at(632), 0);
    EXPECT_EQ(c.testerOutputLamps(), 0);
    EXPECT_EQ(fields(), (QStringList{"0", "00"}));
}

// A click inverts the button's toggle and then drives the bit to the toggle's new value; it does
// not invert the bit itself. Here toggle 4 is 1 while bit 3 is already 0, so the click takes the
// toggle to 0, clears a clear bit and writes 1 again.
TEST_F(IoTesterTest, AToggleOutOfStepClearsOnlyItsOwnBit)
{
    sendDecimal(QStringLiteral("8")); // toggle 4 inverted to 1
    sendDecimal(QStringLiteral("0")); // bit 3 cleared, toggle 4 left at 1
    tester.clickBit(1);
    ASSERT_EQ(rig.data(), 1);
    const long writes = rig.port.writes;

    tester.clickBit(4);
    EXPECT_FALSE(toggle(4));
    EXPECT_EQ(rig.data(), 1);
    EXPECT_EQ(rig.port.writes, writes + 1); // written, unchanged
    EXPECT_EQ(c.testerOutputLamps(), 0x01);
}

TEST_F(IoTesterTest, SendingABitTwiceLeavesItsToggleBehind)
{
    // 5 is bits 0 and 2, so a send inverts toggles 1 and 3. After the second send both are back at
    // 0 while the outputs stay at 5.
    sendDecimal(QStringLiteral("5"));
    sendDecimal(QStringLiteral("5"));
    EXPECT_EQ(c.testerOutputLamps(), 0x05);
    EXPECT_EQ(c.outputLamps(), 0x05);
    // Toggle 1 was inverted twice: the first click drives bit 0 to where it is.
    tester.clickBit(1);
    EXPECT_EQ(rig.data(), 5);
    tester.clickBit(1);
    EXPECT_EQ(rig.data(), 4);
}

TEST_F(IoTesterTest, SendButtonsTakeTheLowEightBits)
{
    // The first two texts go into the fields and useHex picks the button. The last two are what
    // both fields hold after a send, and are not looked at when sent is -1.
    struct Case {
        const char* decimal;
        const char* hex;
        bool useHex;
        int sent; // -1: nothing sent
        const char* shownDecimal;
        const char* shownHex;
    };
    // 300 is 256 + 44, so 44 goes out; -1 has all low bits set and gives 255. The last row shows
    // that the hex button ignores the decimal field, and that both fields are rewritten from the
    // byte sent, "0a" becoming "0A".
    const Case cases[] = {
        {"", "", false, -1, "", ""},     {"300", "", false, 44, "44", "2C"}, {"255", "", false, 255, "255", "FF"},
        {"-1", "", false, 255, "255", "FF"}, {"", "2C", true, 44, "44", "2C"},  {"", "", true, -1, "", ""},
        {"7", "0a", true, 10, "10", "0A"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QLatin1String(k.decimal), QLatin1String(k.hex)).toStdString());
        // 0x99 is the result of none of the cases, so a send that did nothing cannot pass for one
        // that worked.
        rig.port.set(Rig::Lpt2, 0x99);
        rig.setup.outputByte = 0x99;
        const long writes = rig.port.writes;
        c.testerDecimal().set(QString::fromLatin1(k.decimal));
        c.testerHex().set(QString::fromLatin1(k.hex));
        k.useHex ? tester.sendHex() : tester.sendDecimal();
        if (k.sent < 0) {
            EXPECT_EQ(rig.port.writes, writes);
            EXPECT_EQ(rig.setup.outputByte, 0x99);
            continue;
        }
        EXPECT_EQ(rig.data(), k.sent);
        EXPECT_EQ(rig.setup.outputByte, k.sent);
        // Unlike a click on a bit button, a send also lights the Controller page's lamps.
        EXPECT_EQ(c.outputLamps(), k.sent);
        EXPECT_EQ(c.testerOutputLamps(), k.sent);
        EXPECT_EQ(fields(), (QStringList{k.shownDecimal, k.shownHex}));
    }
    // Neither an empty field nor a number outside 0 to 255 brings up an error box.
    EXPECT_TRUE(rig.dialogs.boxes.empty());
}

TEST_F(IoTesterTest, ATextThatIsNoNumberSendsNothing)
{
    // Gives the port, lamps and toggles values other than zero, so that a failed send that cleared
    // them would show.
    sendDecimal(QStringLiteral("6"));
    const std::uint8_t lamps = c.testerOutputLamps();
    const auto toggles = c.state().testerToggles;
    const long writes = rig.port.writes;

    // Pasted text gets past the key filters.
    c.testerDecimal().set(QStringLiteral("1a"));
    tester.sendDecimal();
    c.testerHex().set(QStringLiteral("G"));
    tester.sendHex();

    ASSERT_EQ(rig.dialogs.boxes.size(), 2u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, QStringLiteral("Zendrell"));
    EXPECT_EQ(rig.dialogs.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'1a' is not a valid integer value."));
    // The hex text is converted with a $ in front, and the message quotes it that way.
    EXPECT_EQ(rig.dialogs.boxes[1].text, QStringLiteral("'$G' is not a valid integer value."));
    EXPECT_EQ(rig.setup.outputByte, 6);
    EXPECT_EQ(c.testerOutputLamps(), lamps);
    // The conversion fails before the toggles, the lamps or the byte are touched.
    EXPECT_EQ(c.state().testerToggles, toggles);
    EXPECT_EQ(rig.port.writes, writes);
}

TEST_F(IoTesterTest, DisabledOutputsLeaveThePortButNotThePage)
{
    rig.setup.outputsDisabled = true;
    // The port keeps this byte through all three sends, while the page ends at the last one, 0xF0
    // = 240.
    rig.port.set(Rig::Lpt2, 0x55);
    tester.clickBit(8);
    sendDecimal(QStringLiteral("3"));
    c.testerHex().set(QStringLiteral("F0"));
    tester.sendHex();
    EXPECT_EQ(rig.data(), 0x55);
    EXPECT_EQ(c.testerOutputLamps(), 0xF0);
    EXPECT_EQ(fields(), (QStringList{"240", "F0"}));
}

TEST_F(IoTesterTest, BeforeTheFirstReadEveryInputLampIsLitAndTheReadOutsShow31)
{
    // 31 is 16 + 8 + 4 + 2 + 1, all five inputs. In this starting state lamps and read-out are
    // both full, whereas after a read the read-out is 31 minus the lamps.
    EXPECT_EQ(tester.inputLamps(), 0x1F);
    EXPECT_EQ(tester.readoutDecimal(), QStringLiteral("31"));
    EXPECT_EQ(tester.readoutHex(), QStringLiteral("1F"));
}

TEST_F(IoTesterTest, PollingShowsTheInputsAndTheWeightsOfThoseNotLit)
{
    struct Case {
        bool activeHigh;
        std::uint8_t status;
        std::uint8_t lamps;
        const char* decimal;
        const char* hex;
    };
    // The read-out adds the weights of the unlit lamps. Inputs 1 and 4 light 1 + 8 = 0x09, which
    // leaves 31 - 9 = 22 = 0x16. With the sense active low the lamps are the inverse: input 2 on
    // lights all but its own, 0x1D, and the read-out is 2.
    const Case cases[] = {
        // Every input pin high: bits 3-6 read 1, pin 11 reads inverted as 0.
        {true, 0x78, 0x1F, "0", "00"},
        {false, 0x78, 0x00, "31", "1F"},
        {true, statusWithInputsOn({1, 4}), 0x09, "22", "16"},
        {true, statusWithInputsOn({5}), 0x10, "15", "0F"},
        {false, statusWithInputsOn({2}), 0x1D, "2", "02"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.status));
        rig.setup.inputsActiveHigh = k.activeHigh;
        // The inputs are read from the status register, one above the base address.
        rig.port.set(Rig::Lpt2 + 1, k.status);
        // The previous case left its stop request set, which would end this poll early.
        tester.withdrawPollStop();
        pollFor(2);
        // Read after poll() has returned: the end of polling clears the outputs but leaves the
        // input lamps as they were.
        EXPECT_EQ(tester.inputLamps(), k.lamps);
        EXPECT_EQ(c.state().inputBits, k.lamps);
        EXPECT_EQ(tester.readoutDecimal(), QLatin1String(k.decimal));
        EXPECT_EQ(tester.readoutHex(), QLatin1String(k.hex));
        // The Controller page's input lamps are not the tester's.
        EXPECT_EQ(c.inputLamps(), 0);
        script = YieldScript{};
        // The handler belongs to the script just replaced, so it has to be set again.
        script.giveUp = [this] { tester.requestPollStop(); };
    }
}

TEST_F(IoTesterTest, EveryPassReadsThePortAndYieldsOnce)
{
    const long reads = rig.port.reads;
    const long yields = rig.pump.count;
    pollFor(1000);
    // The pass whose yield asked for the stop is counted, and no further read follows it.
    EXPECT_EQ(tester.passes(), 1000u);
    EXPECT_EQ(rig.port.reads - reads, 1000);
    EXPECT_EQ(rig.pump.count - yields, 1000);
}

TEST_F(IoTesterTest, ChangingTheInputSenseSwapsTheLampsOnTheNextPass)
{
    // Inputs 2 and 3 light 2 + 4 = 0x06 with a read-out of 25. After the switch the lamps are 0x06
    // ^ 0x1F = 0x19 and the read-out is 31 - 25 = 6.
    rig.setInputs({2, 3});
    std::uint8_t before = 0;
    QString readoutBefore;
    script.when(
        QStringLiteral("uncheck"), [this] { return tester.passes() >= 2; },
        [&] {
            before = tester.inputLamps();
            readoutBefore = tester.readoutDecimal();
            rig.session.portMenu().toggleInputSense();
        });
    pollFor(8, [&] {
        EXPECT_EQ(tester.inputLamps(), before ^ 0x1F);
        EXPECT_EQ(tester.readoutDecimal(), QString::number(31 - readoutBefore.toInt()));
    });
    // Pins the starting value, since the checks above merely compare the two states with each
    // other.
    EXPECT_EQ(before, 0x06);
}

TEST_F(IoTesterTest, LampsAndReadOutsAreRepaintedOnlyWhenTheyChange)
{
    struct Counting final : View {
        int lamps = 0, readouts = 0;
        void testerInputLampsChanged(std::uint8_t) override { ++lamps; }
        void testerReadoutChanged() override { ++readouts; }
    } view;
    c.setView(&view);
    rig.setInputs({1});
    script.when(QStringLiteral("switch input 2 on"), [this] { return tester.passes() >= 500; },
                [this] { rig.setInputs({1, 2}); });
    pollFor(1000);
    // The view is a local object and the controller outlives it, so it is detached before the test
    // returns.
    c.setView(nullptr);
    // The lamps go from the starting 0x1F to 0x01 and then to 0x03, two changes in 1000 passes;
    // the read-out goes 31, 30, 28.
    EXPECT_EQ(view.lamps, 2);
    EXPECT_EQ(view.readouts, 2);
}

TEST_F(IoTesterTest, TheEndOfPollingSwitchesEveryOutputOff)
{
    // 129 sets bits 0 and 7, and so toggles 1 and 8. The end of polling clears the byte, lamps and
    // fields but leaves those toggles at 1.
    sendDecimal(QStringLiteral("129"));
    const auto toggles = c.state().testerToggles;
    pollFor(3);
    EXPECT_EQ(rig.setup.outputByte, 0);
    EXPECT_EQ(rig.data(), 0);
    EXPECT_EQ(c.outputLamps(), 0);
    EXPECT_EQ(c.testerOutputLamps(), 0);
    EXPECT_EQ(fields(), (QStringList{"0", "00"}));
    EXPECT_EQ(c.state().testerToggles, toggles);
    EXPECT_EQ(tester.pollingLoops(), 0);
}

TEST(IoTesterNoPort, WithNoPortSelectedNothingIsReadOrWrittenAndThePageSaysSo)
{
    // A session whose start-up never selected a port (a port name that did
    // not convert).
    MemoryPort port;
    ManualClock clock;
    ManualTimerService timers{clock};
    CallbackPump pump;
    NullSound sound;
    FakeDialogs dialogs;
    // Built by hand, without startUp(), so that no port is selected. The services are declared
    // before the session because it uses them and must be destroyed first.
    Session session{Services{port, clock, pump, timers, sound, dialogs}};
    Controller& c = session.controller();
    IoTester& tester = session.tester();
    ASSERT_FALSE(c.state().portSelected);
    port.set(1, 0x78); // what a made-up port at address 0 would read
    tester.writePanelCaptions(QStringLiteral("LPT2"));

    QStringList captionsWhilePolling;
    std::uint8_t lampsWhilePolling = 0;
    QString readoutWhilePolling;
    pump.onYield = [&](long n) {
        // Tries a send and a click in mid-poll; with no port selected neither may reach the port.
        if (n == 2) {
            c.testerDecimal().set(QStringLiteral("5"));
            tester.sendDecimal();
            tester.clickBit(8);
        }
        if (n == 4) {
            captionsWhilePolling = {tester.inputsCaption(), tester.outputsCaption()};
            lampsWhilePolling = tester.inputLamps();
            readoutWhilePolling = tester.readoutDecimal();
            tester.requestPollStop();
        }
    };
    tester.poll();

    EXPECT_EQ(port.reads, 0);
    EXPECT_EQ(port.writes, 0);
    EXPECT_EQ(captionsWhilePolling, (QStringList{"No port selected", "No port selected"}));
    EXPECT_EQ(lampsWhilePolling, 0x1F); // as before any read
    EXPECT_EQ(readoutWhilePolling, QStringLiteral("31"));

    // A port chosen while the page polls is read from the next pass on.
    pump.onYield = [&](long n) {
        // Two more yields pass before the stop, so at least one whole pass reads the new port.
        if (n == 5)
            session.portMenu().chooseLpt(2);
        if (n == 7)
            tester.requestPollStop();
    };
    tester.withdrawPollStop();
    tester.poll();
    EXPECT_GT(port.reads, 0);
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT2: Inputs"));
}

TEST_F(IoTesterTest, PanelCaptionsNameThePortAndTheStatusRegister)
{
    struct Case {
        const char* port;
        const char* outputs;
        const char* inputs;
    };
    // LPT names are repeated in both captions. For a number, the outputs repeat the text and the
    // inputs show the status register, address + 1, in at least four hex digits: 888 is $0378 and
    // gives $0379, 70000 is $11170 and gives $11171, and -1 gives $0000.
    const Case cases[] = {
        {"LPT1", "LPT1: Outputs", "LPT1: Inputs"},   {"LPT2", "LPT2: Outputs", "LPT2: Inputs"},
        {"888", "888: Outputs", "$0379: Inputs"},    {"$3BC", "$3BC: Outputs", "$03BD: Inputs"},
        {"0", "0: Outputs", "$0001: Inputs"},        {"70000", "70000: Outputs", "$11171: Inputs"},
        {"-1", "-1: Outputs", "$0000: Inputs"},
    };
    for (const Case& k : cases) {
        tester.writePanelCaptions(QString::fromLatin1(k.port));
        EXPECT_EQ(tester.outputsCaption(), QLatin1String(k.outputs));
        EXPECT_EQ(tester.inputsCaption(), QLatin1String(k.inputs));
    }
}

TEST_F(IoTesterTest, APortNameThatIsNoNumberLeavesTheInputsCaption)
{
    tester.writePanelCaptions(QStringLiteral("LPT2"));
    try {
        tester.writePanelCaptions(QStringLiteral("COM1"));
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'COM1' is not a valid integer value."));
    }
    // The outputs caption is written before the name is converted, so the error leaves the new
    // name here and the old one on the inputs.
    EXPECT_EQ(tester.outputsCaption(), QStringLiteral("COM1: Outputs"));
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT2: Inputs"));
}

} // namespace
} // namespace zendrell::test
