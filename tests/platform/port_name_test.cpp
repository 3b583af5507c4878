/*
 * Checks by a table how a port name, or a decimal or hexadecimal number, becomes a 16-bit base
 * address or nothing.
 */
#include "platform/port_name.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(PortName, NamesAndNumbersGiveTheBaseAddress)
{
    // Numbers keep their low 16 bits: 70000 - 65536 = 4464, and -1 gives 65535.
    const struct {
        const char* name;
        std::optional<std::uint16_t> base;
    } cases[] = {
        {"LPT1", 888},     {"LPT2", 632},       {"956", 956},     {"70000", 4464}, {"$D010", 0xD010},
        {"0x378", 0x378},  {"-1", 65535},       {"lpt1", std::nullopt}, {"", std::nullopt},
        {"LPT3", std::nullopt}, {" 888", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portBaseFromName(QString::fromLatin1(c.name)), c.base) << c.name;
}

} // namespace
} // namespace zendrell
