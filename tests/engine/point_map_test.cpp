// The lists that follow the point map are what the documents say: the MQTT
// topics' points, the Modbus tables' sizes and the holding registers' layout.
#include "engine/point_map.h"
#include "fieldbus/modbus_map.h"

#include <gtest/gtest.h>
#include <vector>

namespace zendrell::test {
namespace {

// Arrays of different lengths are different types and could not be compared. As vectors, a point
// added or dropped shows up as a failed test with both lists printed.
template<std::size_t N>
std::vector<int> listed(const std::array<int, N>& points)
{
    return {points.begin(), points.end()};
}

TEST(PointMap, ValueAndDrivenPointsAreTheDocumentedOnes)
{
    // The drive-only points 41 to 44, 51 to 55 and 91 are absent here, as the read-only 61 to 68,
    // 71 to 78 and 99 are from the driven list.
    EXPECT_EQ(listed(ValueReadPoints),
              (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 21, 22, 23, 24, 31,
                                32, 33, 34, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77, 78, 99}));
    EXPECT_EQ(listed(DrivenPoints), (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 21, 22,
                                                      23, 24, 31, 32, 33, 34, 41, 42, 43, 44, 51, 52, 53, 54, 55, 91}));
    EXPECT_EQ(points::OutputByte.first, 1);
    EXPECT_EQ(points::OutputByte.last, 8);
    EXPECT_EQ(points::KeptOutputs.first, 6);
    EXPECT_EQ(points::KeptOutputs.last, 15);
}

TEST(PointMap, GivesTheModbusTablesTheirDocumentedLayout)
{
    // The two bit tables reach up to the highest readable point, 99, and the highest driven one,
    // 91.
    EXPECT_EQ(ModbusMap::DiscreteInputCount, 99);
    EXPECT_EQ(ModbusMap::CoilCount, 91);
    EXPECT_EQ(ModbusMap::InputRegisterCount, 8);
    EXPECT_EQ(ModbusMap::ScansLowRegister, 6);
    EXPECT_EQ(ModbusMap::HoldingRegisterCount, 9);
    const struct {
        int point;
        // Timers take registers 0 to 3, counters 4 to 7 and point 99 the last, 8; point 34 gives 4
        // + (34 - 31) = 7. Other points have none.
        std::optional<int> preset;
    } cases[] = {{20, {}}, {21, 0}, {24, 3}, {25, {}}, {31, 4}, {34, 7}, {41, {}}, {98, {}}, {99, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(ModbusMap::presetRegister(c.point), c.preset) << c.point;
}

} // namespace
} // namespace zendrell::test
