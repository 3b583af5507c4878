/*
 * Checks how the controller reads and drives single points and what reaches the parallel port.
 * Some tests call the controller directly, others run a few lines of rule text for a limited
 * number of yields. Results are then compared in the data register, the lamps, the tester fields
 * and the controller state. Each test builds its own fixture, so nothing carries over between
 * tests. Within a test the order of calls matters, because lamps and toggles keep what the call
 * before left.
 */
#include "base/conversion_error.h"
#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

TEST(PointAccess, RealInputReadsDecodeTheStatusRegister)
{
    Rig rig;
    auto& c = rig.controller;
    // Input n is bit n-1, so inputs 1 and 5 give 1 + 16 = 0x11 on the lamps.
    rig.setInputs({1, 5});
    EXPECT_TRUE(c.get(QStringLiteral("1")));
    EXPECT_FALSE(c.get(QStringLiteral("2")));
    EXPECT_TRUE(c.get(QStringLiteral("5")));
    EXPECT_EQ(c.inputLamps(), 0x11);

    // Only a one-character text reads an input; the lamps are left alone.
    rig.setInputs({2});
    for (const char* text : {"01", "+1", "41", "0x2"})
        EXPECT_FALSE(c.get(QString::fromLatin1(text))) << text;
    // The input bits already hold 0x02 for input 2, while the lamps still show the 0x11 of the
    // last one-character read. The two must not be taken for one value.
    EXPECT_EQ(c.inputLamps(), 0x11);
    EXPECT_EQ(c.state().inputBits, 0x02);
    // "0" is one character: it reads false but refreshes the lamps.
    EXPECT_FALSE(c.get(QStringLiteral("0")));
    EXPECT_EQ(c.inputLamps(), 0x02);

    // Active low: a low pin is an active input, pin 11 included.
    rig.setup.inputsActiveHigh = false;
    // The parallel port inverts pin 11 in bit 7 of the status register, so a low pin 11 reads as 1
    // while the other low pins read as 0.
    rig.port.set(Rig::Lpt2 + 1, 0x80); // every pin low
    for (const char* text : {"1", "2", "3", "4", "5"})
        EXPECT_TRUE(c.get(QString::fromLatin1(text))) << text;
}

TEST(PointAccess, VirtualPointsAndIgnoredNumbers)
{
    Rig rig;
    rig.setInputs({1});
    // Point 9 has no bit in the data register and shows only through output 2. Outputs 2, 6 and 3
    // give 2 + 32 + 4 = 38, and driving 0, 92, 99 or 60 changes nothing and raises no dialog.
    rig.run(QStringLiteral("input 1 out 9\ninput 9 out 2\nout 6\ninput 6 out 3\nout 0\nout 92\nout 99\nout 60"), 200);
    EXPECT_EQ(rig.data(), 2 | 32 | 4);
    EXPECT_EQ(rig.controller.outputLamps(), 2 | 32 | 4);
    EXPECT_TRUE(rig.dialogs.boxes.empty());
    auto& c = rig.controller;
    // 41, 51 and 91 can be driven but not read back, so they read false like numbers that belong
    // to no point.
    for (const char* unowned : {"16", "41", "51", "91", "100", "-5"})
        EXPECT_FALSE(c.get(QString::fromLatin1(unowned))) << unowned;
}

TEST(PointAccess, DisabledOutputsLeaveThePortAlone)
{
    Rig rig;
    rig.setup.outputsDisabled = true;
    rig.port.set(Rig::Lpt2, 0x55);
    // Outputs 1 and 8 make 1 + 128 = 129, hex 81. Lamps and tester fields follow the rules even
    // though the register keeps its 0x55.
    rig.run(QStringLiteral("out 1\nout 8"), 100);
    EXPECT_EQ(rig.data(), 0x55);
    EXPECT_EQ(rig.controller.outputLamps(), 0x81);
    EXPECT_EQ(rig.controller.testerDecimal().text(), QStringLiteral("129"));
    EXPECT_EQ(rig.controller.testerHex().text(), QStringLiteral("81"));
}

TEST(PointAccess, DoLightsInvertsTheTogglesOfSetBits)
{
    Rig rig;
    auto& c = rig.controller;
    c.showAndCommitOutputs(0x01);
    EXPECT_TRUE(c.state().testerToggles[1]);
    c.showAndCommitOutputs(0x01);
    EXPECT_FALSE(c.state().testerToggles[1]);
    // 0x0A has bits 1 and 3 set, which flips toggle 2 on. Toggle 1 stays off because a clear bit
    // leaves its toggle as it was.
    c.showAndCommitOutputs(0x0A);
    EXPECT_TRUE(c.state().testerToggles[2]);
    EXPECT_FALSE(c.state().testerToggles[1]);
    EXPECT_EQ(c.testerHex().text(), QStringLiteral("0A"));
    EXPECT_EQ(rig.data(), 0x0A);
}

TEST(PointAccess, SetPortSelectsTheAddress)
{
    const struct {
        const char* name;
        std::uint16_t address;
        int checked;
    } cases[] = {{"LPT1", 888, 1}, {"LPT2", 632, 2}, {"956", 956, 2}, {"70000", 4464, 2}, {"$D010", 0xD010, 2}};
    for (const auto& c : cases) {
        Rig rig;
        rig.controller.selectPort(QString::fromLatin1(c.name));
        EXPECT_EQ(rig.controller.state().portAddress, c.address) << c.name;
        EXPECT_EQ(rig.controller.checkedLpt(), c.checked) << c.name;
    }
    Rig rig;
    // A name that does not convert throws, and the address afterwards is still that of LPT2.
    EXPECT_THROW(rig.controller.selectPort(QStringLiteral("COM1")), ConversionError);
    EXPECT_EQ(rig.controller.state().portAddress, 632);
}

TEST(PointAccess, NoPortWriteBeforeAPortIsSelected)
{
    MemoryPort port;
    ManualClock clock;
    ManualTimerService timers(clock);
    NullPump pump;
    NullSound sound;
    FakeDialogs dialogs;
    // The session is built by hand because a Rig already has a port selected. Clearing must still
    // show zeros in the tester fields without touching the port.
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& c = session.controller();
    c.clear();
    EXPECT_EQ(port.writes, 0);
    EXPECT_EQ(c.testerDecimal().text(), QStringLiteral("0"));
    EXPECT_EQ(c.testerHex().text(), QStringLiteral("00"));
}

TEST(PointAccess, ClearResetsOutputsAndCountersButNotMessages)
{
    Rig rig;
    auto& c = rig.controller;
    c.showAndCommitOutputs(0xFF);
    rig.setup.counterPresets[2].set(QStringLiteral("9"));
    // No run starts here to load the presets. With 9 loaded, the five switch-ons stay below the
    // preset and are all counted; the drive to off between them is what makes each one new.
    c.counters().loadPresets(rig.setup.counterPresets);
    for (int i = 0; i < 5; ++i) {
        c.setOutput(QStringLiteral("32"), true);
        c.setOutput(QStringLiteral("32"), false);
    }
    ASSERT_EQ(c.counters().value(2), 5);
    c.counters().display(2).set(QStringLiteral("5"));
    c.setOutput(QStringLiteral("51"), true);
    rig.session.schedule().refresh(); // event 61 is on from now
    ASSERT_TRUE(c.dateFlag(1));
    c.clear();
    EXPECT_EQ(rig.data(), 0);
    EXPECT_EQ(c.outputLamps(), 0);
    EXPECT_EQ(c.counters().value(2), 0);
    EXPECT_EQ(c.counters().display(2).text(), QStringLiteral("0"));
    EXPECT_TRUE(c.messageLogged(1));
    EXPECT_TRUE(c.dateFlag(1));
}

// A latch written from outside (a panel, Modbus, MQTT) in the yield before a
// rule that holds it drives it: the rule drives what it read, then the write
// lands, and the latch stays as written.
TEST(PointAccess, ALatchWrittenWhileARuleHoldsItLandsWhenTheRuleEnds)
{
    Rig rig;
    Controller& c = rig.controller;
    bool latchSet = false;
    bool written = false;
    int yieldsInRule = 0;
    rig.onYield = [&](long) {
        if (!latchSet) {
            c.driveLatch(9, true);
            latchSet = true;
            return;
        }
        // A yield with lineDone set lies between lines and restarts the count at 0, so 3 is the
        // yield just before the drive.
        yieldsInRule = c.state().lineDone ? 0 : yieldsInRule + 1;
        // A rule's yields: its step, the read of input 9, the drive of out 9.
        if (!written && yieldsInRule == 3) {
            EXPECT_TRUE(c.state().outputValues[9]);
            // If this write landed at once, the rule would drive the true it has already read over
            // it, and the latch would hold itself on.
            c.driveLatch(9, false);
            EXPECT_TRUE(c.state().outputValues[9]) << "the rule under way holds it until it ends";
            written = true;
        }
    };
    rig.run(QStringLiteral("input 9 out 9"), 100);
    EXPECT_TRUE(written);
    EXPECT_FALSE(c.state().outputValues[9]);
}
