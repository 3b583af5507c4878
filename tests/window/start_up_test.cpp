/*
 * Checks what starting a session sets and what it sends to the port. The session is built on
 * fakes, with a port that writes down each access as text, so both the values left in the models
 * and the exact order of port accesses can be compared. The first test spoils many of the settings
 * before calling startUp(), which shows that the call itself restores them.
 */
#include "window/session.h"

#include "support/fake_dialogs.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

// Records the port accesses in order, selections included.
class OrderPort final : public PortIo {
public:
    QStringList events;
    std::uint8_t portIn(std::uint16_t address) override
    {
        events << QStringLiteral("in %1").arg(address);
        // Every read gives 0, but it is still recorded, so an unexpected read would show up in the
        // comparison of events.
        return 0;
    }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        events << QStringLiteral("out %1 %2").arg(address).arg(value);
    }
    void selectBase(std::uint16_t base) override { events << QStringLiteral("select %1").arg(base); }
};

// Members are built in the order they are declared: the clock must come before the timers, the
// fakes before the session that is given them, and the session before the two references taken
// from it.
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

TEST_F(StartUpTest, SetsTheDefaultsAndCommitsZeroToTheSelectedPort)
{
    controller.mutableState().stopRequested = false;
    controller.setOutput(QStringLiteral("91"), true);
    // Makes sure that output 91 really raised the flag; otherwise the later check that it is
    // cleared would prove nothing.
    ASSERT_TRUE(controller.soundPlayed());
    setup.outputsDisabled = true;
    setup.inputsActiveHigh = false;
    setup.programSaved = true;
    controller.mutableState().testerToggles[3] = true;
    controller.mutableLog().setCursor(17);
    // Drops whatever the construction and the setOutput() above sent, leaving only the accesses of
    // startUp().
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
    // The toggles are counted from 1 to 8; only number 3 was raised above.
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
    // The same zero byte is shown as "0" in decimal but with two digits in hex.
    EXPECT_EQ(controller.testerHex().text(), QStringLiteral("00"));
    EXPECT_EQ(controller.outputLamps(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());

    // Nothing reaches the port before it is selected; then the byte is
    // committed and committed again by the Send Dec.
    EXPECT_EQ(port.events, (QStringList{QStringLiteral("select 632"), QStringLiteral("out 632 0"),
                                        QStringLiteral("out 632 0")}));
}

TEST_F(StartUpTest, WritesNothingToTheLog)
{
    session.startUp();
    for (int i = 0; i < EventLog::LineCount; ++i)
        EXPECT_TRUE(controller.log().line(i).isEmpty()) << i;
}

} // namespace
} // namespace zendrell
