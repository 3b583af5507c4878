/*
 * Pins down how text becomes a signed 32-bit integer. toInteger gives an empty optional for text
 * it refuses, toIntegerOrThrow turns that into a ConversionError with a message, and isNum answers
 * only whether the value is above zero.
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
    // The limits are tested from both sides: $7FFFFFFF is the largest value, $80000000 is one too
    // many, yet -$80000000 is exactly INT32_MIN.
    const Case cases[] = {
        {"1", 1}, {"+7", 7}, {"-3", -3}, {"0", 0}, {"007", 7},
        {"$1F", 31}, {"x10", 16}, {"X10", 16}, {"0x10", 16}, {"0X1f", 31}, {"-$10", -16},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        // One range whatever the digits: a hexadecimal number is no bit pattern.
        {"$7FFFFFFF", INT32_MAX}, {"-$80000000", INT32_MIN}, {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt}, {"4294967295", std::nullopt}, {"-$80000001", std::nullopt},
        {"", std::nullopt}, {"+", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1\t", std::nullopt}, {"1.5", std::nullopt},
        {"abc", std::nullopt}, {"$g", std::nullopt}, {"--1", std::nullopt}, {"\xc3\xa9", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Colour values are 32-bit patterns: "$FFFFFFFF" is -1 there.
TEST(NumberText, PatternsTakeEightHexDigitsAsTheyAre)
{
    EXPECT_EQ(toInteger(u"$FFFFFFFF", HexDigits::Pattern), -1);
    EXPECT_EQ(toInteger(u"$80000000", HexDigits::Pattern), INT32_MIN);
    // Pattern loosens the range for hexadecimal digits only; the same 32 bits written in decimal
    // are still refused.
    EXPECT_EQ(toInteger(u"4294967295", HexDigits::Pattern), std::nullopt);
}

// False has two meanings here: "x" is no number at all, while "0" and "-3" convert but are not
// above zero.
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
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'abc' is not a valid integer value."));
    }
}
