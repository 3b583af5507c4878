/*
 * Checks the conversion of text to a 32-bit integer: toInteger gives an empty optional for text it
 * refuses, isNum also demands a value above zero, and toIntegerOrThrow quotes the refused text in
 * its ConversionError.
 */
#include "base/conversion_error.h"
#include "base/number_text.h"

#include <gtest/gtest.h>

using namespace zendrell;

TEST(NumberText, ConvertsDecimalHexAndSigns)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Hex may fill all 32 bits and wraps to negative, so $FFFFFFFF is -1, while decimal stops at
    // 2147483647. Blanks at either end are refused, not trimmed, and a sign or prefix needs a
    // digit after it.
    const Case cases[] = {
        {"1", 1}, {"+7", 7}, {"-3", -3}, {"0", 0}, {"007", 7},
        {"$1F", 31}, {"x10", 16}, {"X10", 16}, {"0x10", 16}, {"0X1f", 31}, {"-$10", -16},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1\t", std::nullopt}, {"1.5", std::nullopt},
        {"abc", std::nullopt}, {"$g", std::nullopt}, {"--1", std::nullopt}, {"\xc3\xa9", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberText, IsNumNeedsAValueAboveZero)
{
    EXPECT_TRUE(isNum(u"1"));
    EXPECT_TRUE(isNum(u"$a"));
    EXPECT_FALSE(isNum(u"0"));
    EXPECT_FALSE(isNum(u"-3"));
    EXPECT_FALSE(isNum(u"x"));
}

TEST(NumberText, FailureCarriesTheMessage)
{
    try {
        toIntegerOrThrow(QStringLiteral("abc"));
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'abc' is not a valid integer value."));
    }
}
