/*
 * Runs startUp on a Controller wired to test services and checks what it leaves in the state, the
 * form, the log and the port. One test first spoils several values and then compares them with
 * their defaults; the other looks only for log text. Port accesses are kept as strings in call
 * order, so one list comparison covers both their order and their number.
 */
#include "engine/startup.h"

#include "engine/controller.h"
#include "engine/manual_timer_service.h"
#include "support/fake_dialogs.h"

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
        // A read is recorded too, so a startUp that read the port would fail the comparison of
        // events below.
        events << QStringLiteral("in %1").arg(address);
        return 0;
    }
    void portOut(std::uint16_t address, std::uint8_t value) override
    {
        events << QStringLiteral("out %1 %2").arg(address).arg(value);
    }
    void selectBase(std::uint16_t base) override { events << QStringLiteral("select %1").arg(base); }
};

// Members are built in this order: timers takes clock, so clock comes first, and controller comes
// last because its Services are made from the members above.
struct StartUpTest : ::testing::Test {
    OrderPort port;
    ManualClock clock;
    ManualTimerService timers{clock};
    NullPump pump;
    NullSound sound;
    test::FakeDialogs dialogs;
    Controller controller{Services{port, clock, pump, timers, sound, dialogs}};
};

TEST_F(StartUpTest, SetsTheDefaultsAndCommitsZeroToTheSelectedPort)
{
    // Each value set here differs from the one expected below, so a startUp that left one of them
    // alone would fail the test.
    controller.state().stopRequested = false;
    controller.state().soundPlayed = true;
    controller.state().outputsDisabled = true;
    controller.state().inputsActiveHigh = false;
    controller.state().testerToggles[3] = true;
    controller.log().setCursor(17);

    EXPECT_TRUE(startUp(controller));

    const ControllerState& s = controller.state();
    EXPECT_EQ(s.portName, QStringLiteral("LPT2"));
    EXPECT_EQ(s.portAddress, 632);
    EXPECT_EQ(controller.checkedLpt(), 2);
    EXPECT_TRUE(s.inputsActiveHigh);
    EXPECT_FALSE(s.outputsDisabled);
    EXPECT_FALSE(s.soundPlayed);
    EXPECT_TRUE(s.stopRequested);
    EXPECT_FALSE(s.programSaved);
    EXPECT_EQ(s.outputByte, 0);
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(s.testerToggles[static_cast<std::size_t>(k)]) << k;
    EXPECT_EQ(controller.log().cursor(), 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(controller.form().timerPresets[static_cast<std::size_t>(k)].text(), QStringLiteral("1000"));
        EXPECT_EQ(controller.form().counterPresets[static_cast<std::size_t>(k)].text(), QStringLiteral("0"));
        EXPECT_EQ(controller.form().counterDisplays[static_cast<std::size_t>(k)].text(), QStringLiteral("0"));
    }
    EXPECT_EQ(controller.form().flash.text(), QStringLiteral("1000"));
    EXPECT_EQ(controller.form().testerDecimal.text(), QStringLiteral("0"));
    EXPECT_EQ(controller.form().testerHex.text(), QStringLiteral("00"));
    EXPECT_EQ(controller.outputLamps(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());

    // Nothing reaches the port before it is selected; then the byte is
    // committed (UpdatePort) and committed again by the Send Dec.
    EXPECT_EQ(port.events, (QStringList{QStringLiteral("select 632"), QStringLiteral("out 632 0"),
                                        QStringLiteral("out 632 0")}));
}

TEST_F(StartUpTest, WritesNothingToTheLog)
{
    // The fixture is built anew for each test, so nothing set above, such as the cursor at 17,
    // carries over.
    startUp(controller);
    for (int i = 0; i < EventLog::LineCount; ++i)
        EXPECT_TRUE(controller.log().line(i).isEmpty()) << i;
}

} // namespace
} // namespace zendrell
