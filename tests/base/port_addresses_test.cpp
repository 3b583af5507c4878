/*
 * Checks that lptAddress matches whole names exactly: LPT1 gives 888 (0x378) and LPT2 632 (0x278),
 * while lower case, a leading blank or a bare number gives nothing.
 */
#include "base/port_addresses.h"

#include <QString>

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(PortAddresses, OnlyTheExactNamesAreLptPorts)
{
    EXPECT_EQ(lptAddress(u"LPT1"), std::optional<std::uint16_t>(888));
    EXPECT_EQ(lptAddress(u"LPT2"), std::optional<std::uint16_t>(632));
    for (const char16_t* other : {u"lpt1", u"LPT3", u"", u" LPT1", u"888"})
        EXPECT_FALSE(lptAddress(other)) << QString::fromUtf16(other).toStdString();
}

} // namespace
} // namespace zendrell
