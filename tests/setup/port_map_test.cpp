/*
 * Checks how parsePortMap turns the text of a port map into entries found by port address,
 * whatever way the section's header writes that address. Faults come back on two paths. One inside
 * a port's section is stored in that entry's error and leaves the other ports alone; one that
 * belongs to no port goes into the list of errors of the whole parse.
 */
#include "setup/port_map.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// Builds the line configuration the parser is expected to give. A name made of digits becomes an
// offset on the chip, so "27" gives offset 27 with byOffset set, while "GPIO17" stays a name with
// offset 0. The number passed as at is the line in the file, and it takes part in the comparison
// like the key.
GpioLineConfig line(const char* name, int at, const char* key, bool activeLow = false,
                    GpioLineConfig::Bias bias = GpioLineConfig::Bias::AsIs)
{
    GpioLineConfig l;
    l.used = true;
    l.name = QString::fromLatin1(name);
    bool digits = false;
    l.offset = l.name.toUInt(&digits);
    l.byOffset = digits;
    if (!digits)
        l.offset = 0;
    l.activeLow = activeLow;
    l.bias = bias;
    l.key = QString::fromLatin1(key);
    l.line = at;
    return l;
}

} // namespace

TEST(PortMap, ReadsEachPortsBackendWithItsLines)
{
    // The text mixes what a hand-written file may hold: both kinds of comment, indentation, wide
    // or no spacing around the equals sign, and one line ending in a carriage return.
    const PortMapParse parse = parsePortMap(QStringLiteral("# the machine's ports\n"
                                                           "[LPT1]                    ; the Pi's header\n"
                                                           "backend = gpio\n"
                                                           "chip = pinctrl-bcm2711\n"
                                                           "input1 = GPIO17\n"
                                                           "input2 = 27 active-low pull-up\n"
                                                           "  output8 =   GPIO5   pull-down  \r\n"
                                                           "\n"
                                                           "[$D010]\n"
                                                           "backend = parport\n"
                                                           "[632]\n"
                                                           "backend=gpio\n"
                                                           "chip=/dev/gpiochip3\n"
                                                           "output1=0 bias-disabled active-low\n"),
                                            QStringLiteral("ports.conf"));
    EXPECT_TRUE(parse.errors.isEmpty()) << parse.errors.join('\n').toStdString();
    ASSERT_EQ(parse.map.ports.size(), 3u);

    const PortMapEntry* lpt1 = parse.map.find(888);
    ASSERT_TRUE(lpt1);
    EXPECT_EQ(lpt1->portName, QStringLiteral("LPT1"));
    EXPECT_EQ(lpt1->line, 2);
    EXPECT_TRUE(lpt1->error.isEmpty());
    GpioPortConfig pi;
    pi.chip = QStringLiteral("pinctrl-bcm2711");
    pi.chipLine = 4;
    // Keys count from 1 and the arrays from 0: input1 is inputs[0] and output8 is outputs[7].
    pi.inputs[0] = line("GPIO17", 5, "input1");
    pi.inputs[1] = line("27", 6, "input2", true, GpioLineConfig::Bias::PullUp);
    pi.outputs[7] = line("GPIO5", 7, "output8", false, GpioLineConfig::Bias::PullDown);
    EXPECT_EQ(std::get<GpioPortConfig>(lpt1->config), pi);
    EXPECT_FALSE(pi.chipIsPath());

    // The dollar sign marks a hexadecimal address, so the entry is found under 0xD010.
    ASSERT_TRUE(parse.map.find(0xD010));
    EXPECT_TRUE(std::holds_alternative<ParallelPortConfig>(parse.map.find(0xD010)->config));

    const auto& other = std::get<GpioPortConfig>(parse.map.find(632)->config);
    EXPECT_TRUE(other.chipIsPath());
    // The flags may come in either order: here the bias stands before active-low, for input2 above
    // it stands after.
    EXPECT_EQ(other.outputs[0], line("0", 14, "output1", true, GpioLineConfig::Bias::Disabled));
    EXPECT_FALSE(other.inputs[0].used);
    // A port without a section is not in the map, and find then gives null.
    EXPECT_FALSE(parse.map.find(956));
}

// A faulty section keeps its port in the map with one line naming file and
// line: that port falls back, the others are served.
TEST(PortMap, AFaultySectionIsOneLineNamingFileAndLine)
{
    // A missing key is reported at the header's line, anything else at the line that holds it.
    // Lines are compared by offset, not by spelling: 04 and 4 are both offset 4 and so count as
    // used twice, and the message points back to the line that had it first.
    const struct {
        const char* section; // after "[LPT1]\n" (line 1), so its first line is line 2
        const char* error;
    } cases[] = {
        {"chip = x\ninput1 = 1\n", "m.conf:1: port LPT1 names no backend (backend = parport, gpio, modbus)"},
        {"backend = spi\n", "m.conf:2: unknown backend 'spi' (parport, gpio, modbus)"},
        {"backend = gpio\ninput1 = 1\n", "m.conf:1: no chip for port LPT1 (chip = LABEL or /dev/gpiochipN)"},
        {"backend = gpio\nchip =\ninput1 = 1\n", "m.conf:3: no chip for port LPT1 (chip = LABEL or /dev/gpiochipN)"},
        {"backend = gpio\nchip = c\n", "m.conf:1: port LPT1 maps no line (input1 .. input5, output1 .. output8)"},
        {"backend = gpio\nchip = c\ninput1 = 4 pull-sideways\n",
         "m.conf:4: unknown flag 'pull-sideways' for input1 (active-low, pull-up, pull-down or bias-disabled)"},
        {"backend = gpio\nchip = c\ninput1 = 4 pull-up pull-down\n", "m.conf:4: input1 has two biases"},
        {"backend = gpio\nchip = c\ninput1 =\n", "m.conf:4: input1 names no line"},
        {"backend = gpio\nchip = c\ninput1 = GPIO4\noutput3 = GPIO4 active-low\n",
         "m.conf:5: line GPIO4 is used twice (input1 on line 4 has it)"},
        {"backend = gpio\nchip = c\ninput1 = 04\noutput3 = 4\n", "m.conf:5: line 4 is used twice (input1 on line 4 has it)"},
        {"backend = gpio\nchip = c\ninput1 = 1\ninput6 = 1\n", "m.conf:5: unknown key 'input6' for backend gpio"},
        {"backend = gpio\nchip = c\nchip = d\ninput1 = 1\n", "m.conf:4: chip is given twice for port LPT1"},
        {"backend = gpio\nchip = c\ninput1 1\n", "m.conf:4: expected 'key = value'"},
        {"backend = parport\nchip = c\n", "m.conf:3: unknown key 'chip' for backend parport"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // A good LPT2 section follows each faulty one, to show that the parser finds its way to
        // the next header and that the fault stays with LPT1.
        const PortMapParse parse = parsePortMap(QStringLiteral("[LPT1]\n") + QString::fromLatin1(c.section)
                                                    + QStringLiteral("[LPT2]\nbackend = parport\n"),
                                                QStringLiteral("m.conf"));
        // A fault inside a section must not appear among the errors of the file as well.
        EXPECT_TRUE(parse.errors.isEmpty());
        ASSERT_TRUE(parse.map.find(888));
        EXPECT_EQ(parse.map.find(888)->error, QString::fromLatin1(c.error));
        ASSERT_TRUE(parse.map.find(632));
        EXPECT_TRUE(parse.map.find(632)->error.isEmpty());
    }
}

TEST(PortMap, ErrorsOfTheFileNameNoPort)
{
    // The backend line below the refused [LPT3] header brings no message of its own, so one bad
    // header gives one error. 0x378 is 3 * 256 + 7 * 16 + 8 = 888, which makes the last section a
    // second one for LPT1.
    const PortMapParse parse = parsePortMap(QStringLiteral("backend = gpio\n"
                                                           "[LPT3]\n"
                                                           "backend = gpio\n"
                                                           "[888\n"
                                                           "[LPT1]\n"
                                                           "backend = parport\n"
                                                           "[0x378]\n"
                                                           "backend = gpio\n"),
                                            QStringLiteral("m.conf"));
    EXPECT_EQ(parse.errors, QStringList({"m.conf:1: expected a port's section first ([LPT1], [888] ...)",
                                         "m.conf:2: 'LPT3' is not a port: give LPT1, LPT2 or an address",
                                         "m.conf:4: a section's header ends with ']'"}));
    // A port mapped twice: which was meant is unknown, so neither is used.
    ASSERT_EQ(parse.map.ports.size(), 1u);
    EXPECT_EQ(parse.map.find(888)->error, QStringLiteral("m.conf:5: port LPT1 is mapped twice (again on line 7)"));
}
