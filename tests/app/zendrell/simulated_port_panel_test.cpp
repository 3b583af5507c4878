/*
 * Checks that a panel of pin switches and data lamps stays in step with the file behind a
 * simulated port. A mouse click must show up in the file and in portIn; a portOut or a byte poked
 * into the file must show up in the panel. The tests call refresh() themselves after outside
 * changes instead of waiting for the timer.
 */
#include "support/manual_clock.h"
#include "support/fake_parport_system.h"
#include "platform/port/linux_port.h"
#include "platform/port/simulated_port.h"
#include "ui/widgets/lamp.h"
#include "app/zendrell/simulated_port_panel.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zendrell {
namespace {

// Member order matters: place takes its path from tmp, and port is built from clock, system and
// place. Destruction runs in reverse, so the folder goes last.
struct PanelRig {
    QTemporaryDir tmp;
    ManualClock clock;
    FakeParportSystem system;
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    LinuxPort port{clock, system, place};

    std::uint8_t fileByte(int offset)
    {
        QFile f(place.fileFor(632));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A file that is too short gives 0xEE, which no test expects, so a missing byte can't pass
        // for zero.
        return bytes.size() > offset ? static_cast<std::uint8_t>(bytes[offset]) : 0xEE;
    }
    void pokeFile(int offset, std::uint8_t value)
    {
        QFile f(place.fileFor(632));
        // ReadWrite keeps the other bytes, where WriteOnly alone would empty the file. f closes on
        // return, so the byte is out before the panel reads.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(reinterpret_cast<const char*>(&value), 1);
    }
};

QCheckBox* pin(QWidget& panel, int n) { return panel.findChild<QCheckBox*>(QStringLiteral("pin%1").arg(n)); }

std::uint8_t litLamps(QWidget& panel)
{
    std::uint8_t lit = 0;
    for (int k = 0; k < 8; ++k) {
        auto* lamp = panel.findChild<ui::Lamp*>(QStringLiteral("dataLine%1").arg(k));
        EXPECT_NE(lamp, nullptr) << k;
        if (lamp && lamp->isOn())
            lit |= static_cast<std::uint8_t>(1u << k);
    }
    return lit;
}

TEST(SimulatedPortPanel, SwitchesSetTheInputPinsInTheFile)
{
    PanelRig rig;
    rig.port.selectBase(632);
    ui::SimulatedPortPanel panel(rig.port);
    for (int n : {15, 13, 12, 10, 11}) {
        ASSERT_NE(pin(panel, n), nullptr) << n;
        EXPECT_EQ(pin(panel, n)->text(), QStringLiteral("Pin %1").arg(n));
        EXPECT_FALSE(pin(panel, n)->isChecked());
        EXPECT_TRUE(pin(panel, n)->isEnabled());
    }

    QTest::mouseClick(pin(panel, 15), Qt::LeftButton);
    // Bit 7 is set too, because pin 11 is still low and reads inverted: 0x08 + 0x80 = 0x88.
    EXPECT_EQ(rig.fileByte(1), 0x88) << "pin 15 high sets status bit 3";
    EXPECT_EQ(rig.port.portIn(633), 0x88);

    QTest::mouseClick(pin(panel, 11), Qt::LeftButton);
    EXPECT_EQ(rig.fileByte(1), 0x08) << "pin 11 high clears status bit 7";

    QTest::mouseClick(pin(panel, 15), Qt::LeftButton);
    EXPECT_EQ(rig.fileByte(1), 0x00);
    EXPECT_FALSE(pin(panel, 15)->isChecked());
    EXPECT_TRUE(pin(panel, 11)->isChecked());
}

TEST(SimulatedPortPanel, ShowsDataLinesAndPinsChangedElsewhere)
{
    PanelRig rig;
    rig.port.selectBase(632);
    ui::SimulatedPortPanel panel(rig.port);
    EXPECT_TRUE(panel.refreshTimer()->isActive());
    EXPECT_LE(panel.refreshTimer()->interval(), 100);
    EXPECT_EQ(litLamps(panel), 0);

    rig.port.portOut(632, 0x05);
    // 0x50 is bits 6 and 4, for pins 10 and 13; bit 7 is clear, so pin 11 is high.
    rig.pokeFile(1, 0x50); // zendrell-port pins 13=1 10=1 11=1
    panel.refresh();       // what the timer does
    EXPECT_EQ(litLamps(panel), 0x05);
    EXPECT_TRUE(pin(panel, 13)->isChecked());
    EXPECT_TRUE(pin(panel, 10)->isChecked());
    EXPECT_TRUE(pin(panel, 11)->isChecked());
    EXPECT_FALSE(pin(panel, 15)->isChecked());
    EXPECT_FALSE(pin(panel, 12)->isChecked());

    rig.port.portOut(632, 0x80);
    panel.refresh();
    EXPECT_EQ(litLamps(panel), 0x80);
}

TEST(SimulatedPortPanel, FollowsTheSelectedPortAndIsIdleOnARealOne)
{
    PanelRig rig;
    rig.system.add(888);
    rig.port.selectBase(632);
    ui::SimulatedPortPanel panel(rig.port);
    rig.port.portOut(632, 0x03);

    rig.port.selectBase(888);
    rig.system.port(0).regs[0] = 0xFF;
    panel.refresh();
    EXPECT_FALSE(pin(panel, 15)->isEnabled());
    EXPECT_EQ(litLamps(panel), 0) << "a real port's lines are not shown as simulated";

    // The 0x03 written before the switch to 888 must still be there on return.
    rig.port.selectBase(632);
    panel.refresh();
    EXPECT_TRUE(pin(panel, 15)->isEnabled());
    EXPECT_EQ(litLamps(panel), 0x03);
}

} // namespace
} // namespace zendrell
