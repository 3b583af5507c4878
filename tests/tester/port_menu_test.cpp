/*
 * Checks what choosing a port, inverting the input sense and disabling the outputs from the port
 * menu do to the stored settings, the tester's captions and the simulated port. The menu, the
 * tester and the controller share one session, so a choice in the menu is checked through the
 * captions and through the next bit click. None of the menu actions checked for it writes to a
 * port; a byte goes out with the next commit.
 */
#include "support/rig.h"
#include "tester/io_tester.h"
#include "tester/port_menu.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

struct PortMenuTest : ::testing::Test {
    Rig rig;
    Controller& c = rig.controller;
    PortMenu& menu = rig.session.portMenu();
    IoTester& tester = rig.session.tester();
};

TEST_F(PortMenuTest, StartUpWritesTheTesterCaptionsAndTheInputSense)
{
    // Captions, sense and stop request are all put wrong first, so the checks show that startUp()
    // sets them again.
    tester.writePanelCaptions(QStringLiteral("1"));
    menu.toggleInputSense();
    tester.requestPollStop();
    ASSERT_TRUE(rig.session.startUp());
    EXPECT_EQ(tester.outputsCaption(), QStringLiteral("LPT2: Outputs"));
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT2: Inputs"));
    EXPECT_EQ(tester.inputSenseText(), QStringLiteral("Inputs are Active High"));
    EXPECT_FALSE(tester.pollStopRequested());
}

TEST_F(PortMenuTest, OpeningTheMenuCountsAsAChange)
{
    rig.setup.programSaved = true;
    menu.opened();
    EXPECT_FALSE(rig.setup.programSaved);
}

TEST_F(PortMenuTest, ChoosingTheOtherPortWritesNothingToEitherPort)
{
    rig.setup.outputByte = 6;
    c.commitOutputByte(6);
    const long writes = rig.port.writes;

    menu.chooseLpt(1);
    EXPECT_EQ(rig.setup.portName, QStringLiteral("LPT1"));
    EXPECT_EQ(c.state().portAddress, Lpt1Address);
    EXPECT_EQ(c.checkedLpt(), 1);
    EXPECT_EQ(rig.port.writes, writes);
    EXPECT_EQ(rig.port.at(Lpt2Address), 6); // the old port keeps its byte
    EXPECT_EQ(tester.outputsCaption(), QStringLiteral("LPT1: Outputs"));
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT1: Inputs"));

    // The click adds bit 0 to the byte kept from before, 6 + 1 = 7, and the whole byte goes to the
    // new port.
    tester.clickBit(1); // the next commit goes to the new port
    EXPECT_EQ(rig.port.at(Lpt1Address), 7);
    EXPECT_EQ(rig.port.at(Lpt2Address), 6);
}

TEST_F(PortMenuTest, ChoosingTheCheckedPortOnlyRewritesTheCaptions)
{
    // A caption that does not fit the selected port, so that the rewrite can be seen.
    tester.writePanelCaptions(QStringLiteral("888"));
    const long writes = rig.port.writes;
    menu.chooseLpt(2);
    EXPECT_EQ(c.checkedLpt(), 2);
    EXPECT_EQ(c.state().portAddress, Lpt2Address);
    EXPECT_EQ(rig.port.writes, writes);
    EXPECT_EQ(tester.outputsCaption(), QStringLiteral("LPT2: Outputs"));
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT2: Inputs"));
}

TEST_F(PortMenuTest, ACheckedItemOverAnAddressNameReportsTheName)
{
    // The port was selected by address while the LPT1 mark stayed.
    menu.chooseLpt(1);
    rig.setup.portName = QStringLiteral("LPT9");
    menu.chooseLpt(1);
    // The menu shows the conversion error in a box, where writePanelCaptions() called directly
    // throws it. The inputs caption keeps its last good text.
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'LPT9' is not a valid integer value."));
    EXPECT_EQ(tester.outputsCaption(), QStringLiteral("LPT9: Outputs"));
    EXPECT_EQ(tester.inputsCaption(), QStringLiteral("LPT1: Inputs"));
}

TEST_F(PortMenuTest, TheInputSenseTextFollowsTheMark)
{
    EXPECT_EQ(tester.inputSenseText(), QStringLiteral("Inputs are Active High"));
    menu.toggleInputSense();
    EXPECT_FALSE(rig.setup.inputsActiveHigh);
    EXPECT_EQ(tester.inputSenseText(), QStringLiteral("Inputs are Active Low"));
    menu.toggleInputSense();
    EXPECT_TRUE(rig.setup.inputsActiveHigh);
    EXPECT_EQ(tester.inputSenseText(), QStringLiteral("Inputs are Active High"));
}

TEST_F(PortMenuTest, DisablingKeepsThePortAndUncheckingDoesNotRewriteIt)
{
    tester.clickBit(2);
    ASSERT_EQ(rig.data(), 2);
    menu.toggleOutputsDisabled();
    EXPECT_TRUE(rig.setup.outputsDisabled);
    EXPECT_TRUE(menu.outputsDisabledNoticeShown());
    // The stored byte becomes 2 + 8 = 10 although the port stays at 2.
    tester.clickBit(4);
    EXPECT_EQ(rig.data(), 2);
    EXPECT_EQ(rig.setup.outputByte, 10);

    const long writes = rig.port.writes;
    menu.toggleOutputsDisabled();
    EXPECT_FALSE(menu.outputsDisabledNoticeShown());
    EXPECT_EQ(rig.port.writes, writes);
    EXPECT_EQ(rig.data(), 2);
    // The first click after enabling sends the whole stored byte, 8 + 2 + 1 = 11, and with it the
    // bit that was held back.
    tester.clickBit(1);
    EXPECT_EQ(rig.data(), 11);
}

} // namespace
} // namespace zendrell::test
