#include "support/rig.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

TEST(PortMenu, OpeningCountsAsAChange)
{
    Rig rig;
    rig.setup.programSaved = true;
    rig.session.portMenu().opened();
    EXPECT_FALSE(rig.setup.programSaved);
}

TEST(PortMenu, ChoosingAPortWritesNothingToItAndTheOldOneKeepsItsByte)
{
    Rig rig;
    rig.controller.showAndCommitOutputs(5);
    const long writes = rig.port.writes;
    PortMenu& menu = rig.session.portMenu();
    menu.chooseLpt(1);
    EXPECT_EQ(rig.setup.portName, QStringLiteral("LPT1"));
    EXPECT_EQ(rig.controller.state().portAddress, Lpt1Address);
    EXPECT_EQ(rig.controller.checkedLpt(), 1);
    EXPECT_EQ(rig.port.writes, writes);
    EXPECT_EQ(rig.port.at(Lpt2Address), 5);
    rig.controller.showAndCommitOutputs(2);
    EXPECT_EQ(rig.port.at(Lpt1Address), 2);
    EXPECT_EQ(rig.port.at(Lpt2Address), 5);
}

TEST(PortMenu, InputSenseAndDisabledOutputs)
{
    Rig rig;
    PortMenu& menu = rig.session.portMenu();
    menu.toggleInputSense();
    EXPECT_FALSE(rig.setup.inputsActiveHigh);
    rig.port.set(Lpt2Address + 1, 0x80); // every pin low: active low, all on
    EXPECT_TRUE(rig.controller.get(QStringLiteral("1")));

    rig.controller.showAndCommitOutputs(3);
    menu.toggleOutputsDisabled();
    EXPECT_TRUE(rig.setup.outputsDisabled);
    EXPECT_TRUE(menu.outputsDisabledNoticeShown());
    rig.controller.showAndCommitOutputs(8);
    EXPECT_EQ(rig.data(), 3);
    EXPECT_EQ(rig.controller.outputLamps(), 8);
    menu.toggleOutputsDisabled(); // unchecking does not rewrite the port
    EXPECT_FALSE(menu.outputsDisabledNoticeShown());
    EXPECT_EQ(rig.data(), 3);
}

} // namespace
} // namespace zendrell::test
