#include "fieldbus/modbus_map.h"
#include "support/rig.h"
#include "support/scan_yields.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zendrell;
using namespace zendrell::test;

namespace {

std::vector<std::uint16_t> readAll(ModbusMap& map, ModbusTable table)
{
    std::vector<std::uint16_t> values(static_cast<std::size_t>(ModbusMap::size(table)));
    EXPECT_EQ(map.read(table, 0, values), ModbusException::None);
    return values;
}

const char* tableName(ModbusTable t)
{
    switch (t) {
    case ModbusTable::Coils:
        return "coil";
    case ModbusTable::DiscreteInputs:
        return "discrete input";
    case ModbusTable::HoldingRegisters:
        return "holding register";
    case ModbusTable::InputRegisters:
        return "input register";
    }
    return "";
}

} // namespace

// A run leaves the points in a known state; every table then reads it, and
// the real inputs are read from the port at the moment of the request.
TEST(ModbusMap, EveryTableReadsTheControllerAsItIsNow)
{
    Rig rig;
    rig.setup.timerPresets[1].set(QStringLiteral("5"));
    rig.setup.timerPresets[2].set(QStringLiteral("2500"));
    rig.setup.counterPresets[1].set(QStringLiteral("1"));
    rig.setup.counterPresets[2].set(QStringLiteral("7"));
    rig.setup.flash.set(QStringLiteral("60000"));
    rig.setInputs({1, 3});
    rig.onYield = [&](long) { rig.clock.advance(1); };
    rig.run(QStringLiteral("input 1 out 2\n"
                           "out 6\n"
                           "out 10\n"
                           "input 3 out 21\n"
                           "input 1 out 31\n"
                           "input 1 out 32\n"
                           "out 42\n"
                           "out 52\n"
                           "out 91\n"
                           "input 2 out 11"),
            400);
    ASSERT_TRUE(rig.dialogs.boxes.empty());
    rig.onYield = nullptr;

    ModbusMap map(rig.controller, false);
    const std::vector<std::uint16_t> coils = readAll(map, ModbusTable::Coils);
    const std::vector<std::uint16_t> inputs = readAll(map, ModbusTable::DiscreteInputs);
    const std::vector<std::uint16_t> inputRegisters = readAll(map, ModbusTable::InputRegisters);
    const std::vector<std::uint16_t> holding = readAll(map, ModbusTable::HoldingRegisters);
    const auto scans = static_cast<std::uint32_t>(rig.controller.completedScans());
    ASSERT_GT(scans, 2u);

    struct Row {
        ModbusTable table;
        int address;
        std::uint16_t expected;
    };
    const Row rows[] = {
        // Discrete input n-1 is input point n.
        {ModbusTable::DiscreteInputs, 0, 1},   // input 1: pin high
        {ModbusTable::DiscreteInputs, 1, 0},   // input 2
        {ModbusTable::DiscreteInputs, 2, 1},   // input 3
        {ModbusTable::DiscreteInputs, 5, 1},   // 6: output 6 read back
        {ModbusTable::DiscreteInputs, 6, 0},   // 7
        {ModbusTable::DiscreteInputs, 9, 1},   // latch 10
        {ModbusTable::DiscreteInputs, 10, 0},  // latch 11, driven off
        {ModbusTable::DiscreteInputs, 20, 1},  // timer 21 timed out (5 ms)
        {ModbusTable::DiscreteInputs, 30, 1},  // counter 31 reached its preset 1
        {ModbusTable::DiscreteInputs, 31, 0},  // counter 32 has 1 of 7
        {ModbusTable::DiscreteInputs, 41, 0},  // 42 is no input
        {ModbusTable::DiscreteInputs, 98, 0},  // the flasher, in its first minute
        {ModbusTable::DiscreteInputs, 15, 0},  // 16: no point
        // Coil n-1 is the value output n was last driven with.
        {ModbusTable::Coils, 0, 0},   // output 1
        {ModbusTable::Coils, 1, 1},   // output 2
        {ModbusTable::Coils, 5, 1},   // output 6
        {ModbusTable::Coils, 9, 1},   // latch 10
        {ModbusTable::Coils, 10, 0},  // latch 11
        {ModbusTable::Coils, 20, 1},  // timer 21 runs
        {ModbusTable::Coils, 21, 0},  // timer 22 never driven
        {ModbusTable::Coils, 30, 1},  // count output 31
        {ModbusTable::Coils, 41, 1},  // reset 42
        {ModbusTable::Coils, 40, 0},  // reset 41
        {ModbusTable::Coils, 51, 1},  // message 52
        {ModbusTable::Coils, 50, 0},  // message 51
        {ModbusTable::Coils, 90, 1},  // sound 91
        {ModbusTable::Coils, 60, 0},  // 61: an input only
        // Input registers.
        {ModbusTable::InputRegisters, 0, 0x22},  // the output byte: outputs 2 and 6
        {ModbusTable::InputRegisters, 1, 0x05},  // inputs 1 and 3
        {ModbusTable::InputRegisters, 2, 1},     // count 31
        {ModbusTable::InputRegisters, 3, 0},     // count 32: 42 resets it after each count
        {ModbusTable::InputRegisters, 6, static_cast<std::uint16_t>(scans & 0xFFFF)},
        {ModbusTable::InputRegisters, 7, static_cast<std::uint16_t>(scans >> 16)},
        // Holding registers: the presets as numbers.
        {ModbusTable::HoldingRegisters, 0, 5},
        {ModbusTable::HoldingRegisters, 1, 2500},
        {ModbusTable::HoldingRegisters, 4, 1},
        {ModbusTable::HoldingRegisters, 5, 7},
        {ModbusTable::HoldingRegisters, 8, 60000},
    };
    for (const Row& r : rows) {
        const std::vector<std::uint16_t>& table = r.table == ModbusTable::Coils            ? coils
                                                  : r.table == ModbusTable::DiscreteInputs ? inputs
                                                  : r.table == ModbusTable::InputRegisters ? inputRegisters
                                                                                           : holding;
        EXPECT_EQ(table[static_cast<std::size_t>(r.address)], r.expected) << tableName(r.table) << ' ' << r.address;
    }

    // The real inputs are read at the request, though no rule reads them;
    // the controller's decoded inputs and lamps stay as the run left them.
    const std::uint8_t lamps = rig.controller.inputLamps();
    const std::uint8_t decoded = rig.controller.state().inputBits;
    rig.setInputs({2, 5});
    std::uint16_t five[5];
    ASSERT_EQ(map.read(ModbusTable::DiscreteInputs, 0, five), ModbusException::None);
    EXPECT_EQ(std::vector<std::uint16_t>(five, five + 5), (std::vector<std::uint16_t>{0, 1, 0, 0, 1}));
    std::uint16_t bits[1];
    ASSERT_EQ(map.read(ModbusTable::InputRegisters, 1, bits), ModbusException::None);
    EXPECT_EQ(bits[0], 0x12);
    EXPECT_EQ(rig.controller.inputLamps(), lamps);
    EXPECT_EQ(rig.controller.state().inputBits, decoded);
    // With inputs active low, a low pin is an active input.
    rig.setup.inputsActiveHigh = false;
    ASSERT_EQ(map.read(ModbusTable::InputRegisters, 1, bits), ModbusException::None);
    EXPECT_EQ(bits[0], 0x0D);
}

// The scan count is the controller's own, at every yield: it moves at the end
// of each scan's last line, before the scan's closing yield.
TEST(ModbusMap, CompletedScansReadExactlyWhereTheScanIs)
{
    Rig rig;
    ModbusMap map(rig.controller, false);
    const QString rule = QStringLiteral("out 1");
    const long scanYields = ruleLineYields(rule, 1, 1) + EndOfScanYields;
    std::vector<std::uint32_t> seen;
    rig.onYield = [&](long n) {
        std::uint16_t words[2];
        ASSERT_EQ(map.read(ModbusTable::InputRegisters, 6, words), ModbusException::None);
        seen.push_back(static_cast<std::uint32_t>(words[0]) | static_cast<std::uint32_t>(words[1]) << 16);
        (void)n;
    };
    rig.run(rule, scanYields * 3);
    ASSERT_GE(seen.size(), static_cast<std::size_t>(scanYields * 3));
    for (long y = 1; y <= scanYields * 3; ++y) {
        // The closing yield of scan s is yield s * scanYields.
        EXPECT_EQ(seen[static_cast<std::size_t>(y - 1)], static_cast<std::uint32_t>(y / scanYields)) << "yield " << y;
    }
}

TEST(ModbusMap, ReadsOutsideTheTablesOrOfUnreadableValuesAreRefused)
{
    Rig rig;
    ModbusMap map(rig.controller, true);
    struct Row {
        ModbusTable table;
        int first;
        int count;
        ModbusException expected;
    };
    const Row rows[] = {
        {ModbusTable::DiscreteInputs, 0, 99, ModbusException::None},
        {ModbusTable::DiscreteInputs, 98, 2, ModbusException::IllegalDataAddress},
        {ModbusTable::Coils, 0, 91, ModbusException::None},
        {ModbusTable::Coils, 91, 1, ModbusException::IllegalDataAddress},
        {ModbusTable::InputRegisters, 7, 1, ModbusException::None},
        {ModbusTable::InputRegisters, 7, 2, ModbusException::IllegalDataAddress},
        {ModbusTable::HoldingRegisters, 9, 1, ModbusException::IllegalDataAddress},
        {ModbusTable::HoldingRegisters, -1, 1, ModbusException::IllegalDataAddress},
        {ModbusTable::HoldingRegisters, 0, 9, ModbusException::None},
    };
    for (const Row& r : rows) {
        std::vector<std::uint16_t> out(static_cast<std::size_t>(r.count));
        EXPECT_EQ(map.read(r.table, r.first, out), r.expected) << tableName(r.table) << ' ' << r.first << '+' << r.count;
    }

    // A preset that is no register value (from an edited program file) is a
    // device failure, not a wrong number.
    for (const char* text : {"abc", "70000", "-1"}) {
        rig.setup.counterPresets[3].set(QString::fromLatin1(text));
        std::uint16_t out[1];
        EXPECT_EQ(map.read(ModbusTable::HoldingRegisters, 6, out), ModbusException::ServerDeviceFailure) << text;
        EXPECT_EQ(map.read(ModbusTable::HoldingRegisters, 5, out), ModbusException::None);
    }
}

// Writes: only the latches and the presets, only when allowed, and a request
// is done whole or not at all.
TEST(ModbusMap, WritesTakeLatchesAndPresetsWholeOrNotAtAll)
{
    struct Row {
        const char* what;
        bool allowed;
        ModbusTable table;
        int first;
        std::vector<std::uint16_t> values;
        ModbusException expected;
    };
    const Row rows[] = {
        {"latch 9, read-only", false, ModbusTable::Coils, 8, {1}, ModbusException::IllegalFunction},
        {"timer preset, read-only", false, ModbusTable::HoldingRegisters, 0, {3}, ModbusException::IllegalFunction},
        {"latch 9", true, ModbusTable::Coils, 8, {1}, ModbusException::None},
        {"latches 14 and 15", true, ModbusTable::Coils, 13, {1, 1}, ModbusException::None},
        {"output 2", true, ModbusTable::Coils, 1, {1}, ModbusException::IllegalDataAddress},
        {"outputs 8 and latch 9", true, ModbusTable::Coils, 7, {1, 1}, ModbusException::IllegalDataAddress},
        {"latch 15 and point 16", true, ModbusTable::Coils, 14, {1, 1}, ModbusException::IllegalDataAddress},
        {"timer 21", true, ModbusTable::Coils, 20, {1}, ModbusException::IllegalDataAddress},
        {"beyond the coils", true, ModbusTable::Coils, 91, {1}, ModbusException::IllegalDataAddress},
        {"timer 22 preset", true, ModbusTable::HoldingRegisters, 1, {2500}, ModbusException::None},
        {"counter 31 preset 999", true, ModbusTable::HoldingRegisters, 4, {999}, ModbusException::None},
        {"counter 31 preset 1000", true, ModbusTable::HoldingRegisters, 4, {1000}, ModbusException::IllegalDataValue},
        {"timer 24 and counter 31", true, ModbusTable::HoldingRegisters, 3, {7, 1000}, ModbusException::IllegalDataValue},
        {"flasher 65535", true, ModbusTable::HoldingRegisters, 8, {65535}, ModbusException::None},
        {"beyond the presets", true, ModbusTable::HoldingRegisters, 8, {1, 1}, ModbusException::IllegalDataAddress},
        {"an input register", true, ModbusTable::InputRegisters, 0, {1}, ModbusException::IllegalFunction},
        {"a discrete input", true, ModbusTable::DiscreteInputs, 0, {1}, ModbusException::IllegalFunction},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Rig rig;
        rig.setup.programSaved = true;
        ModbusMap map(rig.controller, r.allowed);
        const std::vector<std::uint16_t> coilsBefore = readAll(map, ModbusTable::Coils);
        const std::vector<std::uint16_t> holdingBefore = readAll(map, ModbusTable::HoldingRegisters);
        const std::uint8_t byteBefore = rig.setup.outputByte;

        ASSERT_EQ(map.write(r.table, r.first, r.values), r.expected);

        std::vector<std::uint16_t> coils = coilsBefore;
        std::vector<std::uint16_t> holding = holdingBefore;
        if (r.expected == ModbusException::None) {
            auto& written = r.table == ModbusTable::Coils ? coils : holding;
            for (std::size_t i = 0; i < r.values.size(); ++i)
                written[static_cast<std::size_t>(r.first) + i] = r.values[i];
        }
        EXPECT_EQ(readAll(map, ModbusTable::Coils), coils);
        EXPECT_EQ(readAll(map, ModbusTable::HoldingRegisters), holding);
        EXPECT_EQ(rig.setup.outputByte, byteBefore);
        // A preset written counts as an edit of the program; nothing else does.
        const bool presetWritten = r.expected == ModbusException::None && r.table == ModbusTable::HoldingRegisters;
        EXPECT_EQ(rig.setup.programSaved, !presetWritten);
        // Latches written are what a rule reading them sees.
        if (r.expected == ModbusException::None && r.table == ModbusTable::Coils) {
            for (std::size_t i = 0; i < r.values.size(); ++i)
                EXPECT_TRUE(rig.controller.get(QString::number(r.first + 1 + static_cast<int>(i))));
        }
    }
}

// A preset is written as typed into its field: the field's text, its change
// rule, and the timer takes it at its next start.
TEST(ModbusMap, APresetWriteIsTypedIntoTheField)
{
    Rig rig;
    ModbusMap map(rig.controller, true);
    QStringList shown;
    rig.setup.timerPresets[1].watch([&] { shown << rig.setup.timerPresets[1].text(); });
    const std::uint16_t value[] = {40};
    ASSERT_EQ(map.write(ModbusTable::HoldingRegisters, 0, value), ModbusException::None);
    EXPECT_EQ(shown, QStringList{QStringLiteral("40")});

    // Input 21 comes on 40 ms after output 21, not 1000.
    rig.onYield = [&](long) { rig.clock.advance(1); };
    rig.run(QStringLiteral("out 21"), 60);
    EXPECT_TRUE(rig.controller.timers().done(1));
}
