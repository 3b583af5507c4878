#include "support/fake_gpio_system.h"
#include "support/fake_parport_system.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"
#include "base/input_pins.h"
#include "platform/port/gpio_port.h"
#include "platform/port/linux_port.h"
#include "platform/port/mapped_ports.h"
#include "platform/port/parallel_port.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// Texts shown as texts when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zendrell {
namespace {

using Bias = GpioLineConfig::Bias;

// input1 GPIO0, input2 GPIO1 active-low, input3 offset 2 pulled up, input4
// GPIO3, input5 GPIO4; outputs 1 to 7 on GPIO8 .. GPIO14, output 8 on GPIO15
// active-low.
const char* const Map = "[LPT1]\n"
                        "backend = gpio\n"
                        "chip = sim\n"
                        "input1 = GPIO0\n"
                        "input2 = GPIO1 active-low\n"
                        "input3 = 2 pull-up\n"
                        "input4 = GPIO3\n"
                        "input5 = GPIO4\n"
                        "output1 = GPIO8\noutput2 = GPIO9\noutput3 = GPIO10\noutput4 = GPIO11\n"
                        "output5 = GPIO12\noutput6 = GPIO13\noutput7 = GPIO14\n"
                        "output8 = GPIO15 active-low\n";

GpioPortConfig configOf(const QString& text)
{
    const PortMapParse parse = parsePortMap(text, QStringLiteral("ports.conf"));
    EXPECT_TRUE(parse.errors.isEmpty());
    EXPECT_EQ(parse.map.ports.size(), 1u);
    EXPECT_TRUE(parse.map.ports[0].error.isEmpty()) << parse.map.ports[0].error.toStdString();
    return std::get<GpioPortConfig>(parse.map.ports[0].config);
}

std::unique_ptr<MappedPort> openOk(FakeGpioSystem& gpio, const QString& map = QString::fromLatin1(Map))
{
    MappedPortOpening opening = GpioPort::open(gpio, QStringLiteral("ports.conf"), configOf(map));
    EXPECT_TRUE(opening.port) << opening.reason.toStdString();
    return std::move(opening.port);
}

// The levels of a chip's lines 8 .. 15, as a byte.
std::uint8_t outputLevels(FakeGpioSystem::Chip& chip)
{
    unsigned byte = 0;
    for (unsigned n = 0; n < 8; ++n)
        byte |= (chip.lines[8 + n].level() ? 1u : 0u) << n;
    return static_cast<std::uint8_t>(byte);
}

TEST(GpioPort, TakesTheLinesTheMapNamesAndSaysWhichTheyAre)
{
    FakeGpioSystem gpio;
    gpio.addSixteen(0, "other");
    auto& chip = gpio.addSixteen(1, "sim");
    chip.lines[5].name.clear(); // a line the chip names not: shown by its offset
    auto port = openOk(gpio, QString::fromLatin1(Map).replace("output8 = GPIO15 active-low", "output8 = 5"));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->description(), "GPIO chip sim (/dev/gpiochip1), inputs GPIO0 GPIO1 GPIO2 GPIO3 GPIO4, outputs "
                                   "GPIO8 GPIO9 GPIO10 GPIO11 GPIO12 GPIO13 GPIO14 5");
    EXPECT_EQ(gpio.openFds(), 2) << "one request per direction, the chip let go";
    for (unsigned o : {0u, 1u, 2u, 3u, 4u}) {
        EXPECT_TRUE(chip.lines[o].used);
        EXPECT_FALSE(chip.lines[o].output);
        EXPECT_EQ(chip.lines[o].consumer, "zendrell");
    }
    EXPECT_TRUE(chip.lines[1].activeLow);
    EXPECT_EQ(chip.lines[2].bias, Bias::PullUp);
    EXPECT_EQ(chip.lines[0].bias, Bias::AsIs);
    for (unsigned o : {8u, 9u, 10u, 11u, 12u, 13u, 14u, 5u})
        EXPECT_TRUE(chip.lines[o].output && chip.lines[o].used) << o;
    EXPECT_FALSE(chip.lines[15].used);

    // Lines left out are shown so, and read off.
    auto few = openOk(gpio, "[LPT1]\nbackend = gpio\nchip = other\ninput2 = GPIO7\noutput3 = 9\n");
    EXPECT_EQ(few->description(), "GPIO chip other (/dev/gpiochip0), inputs - GPIO7 - - -, outputs - - GPIO9 - - - - -");
    gpio.chip(0).lines[7].outside = true;
    EXPECT_EQ(decodeInputs(few->in(StatusRegister), true), 0x02);
}

// Taking the outputs changes no line: each keeps the level it had (here one
// left high by a program before), until the run's first write.
TEST(GpioPort, OutputsAreTakenAtTheLevelTheyHave)
{
    FakeGpioSystem gpio;
    auto& chip = gpio.addSixteen(0, "sim");
    chip.lines[9].outside = true;  // an input pulled high
    chip.lines[15].outside = true; // output 8, active low: high is off
    auto port = openOk(gpio);
    EXPECT_EQ(outputLevels(chip), 0x82);
    EXPECT_EQ(gpio.sets, 0);

    port->out(DataRegister, 0x81); // outputs 1 and 8 on: output 8 drives its line low
    EXPECT_EQ(outputLevels(chip), 0x01);
    EXPECT_EQ(port->in(DataRegister), 0x81);
    port->out(DataRegister, 0x00);
    EXPECT_EQ(outputLevels(chip), 0x80);
    port->out(StatusRegister, 0xFF);
    EXPECT_EQ(gpio.sets, 2) << "the status register has no lines";
}

// Each input line shows at its parallel port status bit, so that the
// controller decodes it as input n, with the map's active-low and then the
// Port menu's input sense.
TEST(GpioPort, EachInputReadsAsItsInputWithActiveLowAndTheInputSense)
{
    FakeGpioSystem gpio;
    auto& chip = gpio.addSixteen(0, "sim");
    auto port = openOk(gpio);
    // All lines low: input 2 (active low) is on.
    EXPECT_EQ(decodeInputs(port->in(StatusRegister), true), 0x02);
    EXPECT_EQ(decodeInputs(port->in(StatusRegister), false), 0x1D);
    for (unsigned n = 0; n < 5; ++n) {
        SCOPED_TRACE(n + 1);
        chip.lines[n].outside = true;
        // Input 2 is active low: on while its line is low.
        const auto expected = static_cast<std::uint8_t>(0x02 ^ (1u << n));
        const std::uint8_t status = port->in(StatusRegister);
        EXPECT_EQ(decodeInputs(status, true), expected);
        EXPECT_EQ(decodeInputs(status, false), static_cast<std::uint8_t>(~decodeInputs(status, true) & 0x1F));
        chip.lines[n].outside = false;
    }
}

TEST(GpioPort, AMappingThatCannotBeHadIsOneLineNamingTheMapsLine)
{
    const QString permission = "add your user to the group that owns /dev/gpiochip0 (gpio on a Raspberry Pi; on a PC "
                               "a udev rule gives the chips a group, see zendrell-run(1)) and log in again";
    const struct {
        const char* what;
        std::function<void(FakeGpioSystem&)> arrange;
        QString change; // "from|to" in the map
        QString reason;
        QString fix;
    } cases[] = {
        {"no chip of that label", [](FakeGpioSystem& g) { g.addSixteen(0, "pinctrl"); }, {},
         "ports.conf:3: no GPIO chip labelled sim (chips here: /dev/gpiochip0 pinctrl)", {}},
        {"no chips at all", [](FakeGpioSystem&) {}, {}, "ports.conf:3: no GPIO chip labelled sim (no GPIO chips here)", {}},
        {"no chip at that path", [](FakeGpioSystem& g) { g.addSixteen(0, "sim"); }, "chip = sim|chip = /dev/gpiochip4",
         "ports.conf:3: no GPIO chip /dev/gpiochip4", {}},
        {"no line of that name", [](FakeGpioSystem& g) { g.addSixteen(0, "sim"); }, "GPIO3|GPIO99",
         "ports.conf:7: no line named GPIO99 on chip sim", {}},
        {"no line at that offset", [](FakeGpioSystem& g) { g.addSixteen(0, "sim"); }, "= 2 pull-up|= 16 pull-up",
         "ports.conf:6: chip sim has no line 16 (its lines are 0 to 15)", {}},
        {"a line by name and by offset", [](FakeGpioSystem& g) { g.addSixteen(0, "sim"); }, "= 2 pull-up|= 8",
         "ports.conf:9: line GPIO8 is used twice (input3 on line 6 has it)", {}},
        {"a line held by another program",
         [](FakeGpioSystem& g) {
             auto& c = g.addSixteen(0, "sim");
             c.lines[12].used = true;
             c.lines[12].consumer = "relayd";
         },
         {}, "ports.conf:13: line GPIO12 of chip sim is busy: relayd holds it",
         "stop the program that holds it (gpioinfo /dev/gpiochip0 shows its lines)"},
        {"no access to the chips", [](FakeGpioSystem& g) { g.addSixteen(0, "sim").openError = EACCES; }, {},
         "/dev/gpiochip0: Permission denied", permission},
        {"no access to the chip at the path", [](FakeGpioSystem& g) { g.addSixteen(0, "sim").openError = EACCES; },
         "chip = sim|chip = /dev/gpiochip0", "/dev/gpiochip0: Permission denied", permission},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGpioSystem gpio;
        c.arrange(gpio);
        QString map = QString::fromLatin1(Map);
        if (!c.change.isEmpty())
            map.replace(c.change.section('|', 0, 0), c.change.section('|', 1));
        const MappedPortOpening opening = GpioPort::open(gpio, QStringLiteral("ports.conf"), configOf(map));
        EXPECT_FALSE(opening.port);
        EXPECT_EQ(opening.reason, c.reason);
        EXPECT_EQ(opening.fix, c.fix);
        EXPECT_EQ(gpio.openFds(), 0) << "nothing held";
    }
}

// Through the Linux port, as the window and the runner see it: the chip
// taken away, told once, and taken again by its label under its new number
// with nothing written, then the run's next write reaches it.
struct GpioRig {
    QTemporaryDir tmp;
    ManualClock clock;
    ManualTimerService timers{clock};
    FakeParportSystem parports;
    FakeGpioSystem gpio;
    MappedPorts mapped{gpio};
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    LinuxPort port{clock, parports, place};
    QStringList log;

    GpioRig()
    {
        port.setPortMap(parsePortMap(QString::fromLatin1(Map), QStringLiteral("ports.conf")).map,
                        [this](const PortMapEntry& e) { return mapped.open(e); });
        port.onFault = [this](const QString& text) { log << text; };
        port.onRecovered = [this](const QString& text) { log << text; };
        port.watchPorts(timers);
    }
    void nextCheck()
    {
        clock.advance(ParallelPort::kCheckIntervalMs);
        timers.fireDue();
    }
};

const char* const Lines = ", inputs GPIO0 GPIO1 GPIO2 GPIO3 GPIO4, outputs GPIO8 GPIO9 GPIO10 GPIO11 GPIO12 GPIO13 "
                          "GPIO14 GPIO15";

TEST(GpioPortRemoval, ARemovedChipIsFailingAndTakenAgainByItsLabelWithoutAWrite)
{
    GpioRig rig;
    rig.gpio.addSixteen(0, "sim");
    rig.port.selectBase(888);
    EXPECT_EQ(rig.port.statusLine(), QStringLiteral("Port 888 (0x378): GPIO chip sim (/dev/gpiochip0)") + Lines);
    rig.port.portOut(888, 0x03);

    rig.gpio.remove(0);
    rig.port.portOut(888, 0x07); // lost: ENODEV
    const QString removed = "/dev/gpiochip0: the chip was removed; looking for chip sim again";
    EXPECT_EQ(rig.port.statusLine(),
              QStringLiteral("Port 888 (0x378): GPIO chip sim (/dev/gpiochip0)") + Lines + " - FAILING: " + removed);
    EXPECT_EQ(rig.log, QStringList{"Port 888 failing: " + removed});
    EXPECT_EQ(rig.gpio.openFds(), 0) << "the dead requests let go";
    rig.port.portOut(888, 0x0F);
    EXPECT_EQ(rig.port.portIn(889), statusFromInputBits(0)) << "reads give the last byte";
    rig.nextCheck();
    EXPECT_EQ(rig.log.size(), 1) << "told once";

    // Back under another number; outputs 1 to 7 come back low, output 8's line high (off).
    auto& back = rig.gpio.addSixteen(3, "sim");
    back.lines[15].outside = true;
    const long setsBefore = rig.gpio.sets;
    rig.nextCheck();
    EXPECT_EQ(rig.port.statusLine(), QStringLiteral("Port 888 (0x378): GPIO chip sim (/dev/gpiochip3)") + Lines);
    EXPECT_EQ(rig.log, QStringList({"Port 888 failing: " + removed, "Port 888 works again"}));
    EXPECT_EQ(rig.gpio.sets, setsBefore) << "nothing written on taking it again";
    EXPECT_EQ(outputLevels(back), 0x80);
    rig.port.portOut(888, 0x0F);
    EXPECT_EQ(outputLevels(back), 0x8F);
}

// Between runs nothing reads the port: the watch notices the removal itself.
TEST(GpioPortRemoval, TheWatchNoticesARemovalWithoutAnAccess)
{
    GpioRig rig;
    rig.gpio.addSixteen(0, "sim");
    rig.port.selectBase(888);
    rig.gpio.remove(0);
    rig.nextCheck();
    EXPECT_TRUE(rig.port.status().failing);
    EXPECT_EQ(rig.log.size(), 1);
}

// Other errors pass: the requests are kept and the port works again with
// the first access that succeeds.
TEST(GpioPortRemoval, AnErrorThatPassesKeepsTheLines)
{
    GpioRig rig;
    rig.gpio.addSixteen(0, "sim");
    rig.port.selectBase(888);
    rig.gpio.accessError = EIO;
    rig.port.portOut(888, 0x01);
    rig.port.portOut(888, 0x01);
    EXPECT_EQ(rig.log, QStringList{"Port 888 failing: /dev/gpiochip0: Input/output error"});
    EXPECT_EQ(rig.gpio.openFds(), 2);
    rig.gpio.accessError = 0;
    rig.port.portOut(888, 0x01);
    EXPECT_FALSE(rig.port.status().failing);
    EXPECT_EQ(rig.log.last(), "Port 888 works again");
}

} // namespace
} // namespace zendrell
