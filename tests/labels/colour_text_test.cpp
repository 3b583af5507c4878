/*
 * Checks the conversion between colour values and their texts in both directions. A table written
 * by hand is compared with namedColours and then run through colourText and toColour. Values
 * without a name are written as "$" and eight hex digits, and reading also takes decimal numbers
 * and shorter hex forms. The last tests cover toColourOrThrow, which reports unreadable text as a
 * ConversionError, and the system colours, which hold an index instead of a colour mix.
 */
#include "base/conversion_error.h"
#include "labels/colour_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zendrell;

namespace {

// Kept apart from the program's own NamedColour, so that a wrong entry in the program's table
// cannot also become the expected value.
struct Named {
    const char* name;
    // Plain colours have red in the lowest byte and blue in the third: clRed is 0x000000FF and
    // clBlue 0x00FF0000. System colours have 0xFF in the top byte and their index below it.
    ColourValue value;
};

// Every name with its value, written out by hand.
const Named AllNames[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clMedGray", 0x00A4A0A0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
};

} // namespace

TEST(ColourText, TheNamesAreExactlyTheFiftyTwo)
{
    // The sizes are compared first because a set drops duplicates: an entry listed twice in
    // namedColours would vanish below and the sets could still be equal.
    ASSERT_EQ(std::size(AllNames), 52u);
    ASSERT_EQ(namedColours().size(), 52u);
    std::set<std::string> expected;
    // Name and value form one key, such as "clRed=255", so a right name with a wrong value does
    // not match. The order of the entries plays no part.
    for (const Named& n : AllNames)
        expected.insert(std::string(n.name) + "=" + std::to_string(n.value));
    std::set<std::string> actual;
    for (const NamedColour& n : namedColours())
        actual.insert(std::string(n.name) + "=" + std::to_string(n.value));
    EXPECT_EQ(actual, expected);
}

TEST(ColourText, EveryNamedValueIsWrittenAsItsNameAndReadBackInAnyCase)
{
    for (const Named& n : AllNames) {
        const QString name = QString::fromLatin1(n.name);
        // This works only while no two names share a value, since colourText can give just one
        // name for each value.
        EXPECT_EQ(colourText(n.value), name) << n.name;
        EXPECT_EQ(toColour(name), n.value) << n.name;
        EXPECT_EQ(toColour(name.toLower()), n.value) << n.name;
        EXPECT_EQ(toColour(name.toUpper()), n.value) << n.name;
    }
}

TEST(ColourText, ValuesWithoutANameAreWrittenAsEightHexDigits)
{
    struct Case {
        ColourValue value;
        const char* text;
    };
    // Several values sit right beside named ones. 0xFF000019 is the gap between clInfoBk and
    // clHotLight, 0xFF00001F follows clMenuBar, and 0x1FFFFFFE and 0x20000001 enclose clNone and
    // clDefault. The value 1 shows that leading zeros are kept.
    const Case cases[] = {
        {0x0080FFFF, "$0080FFFF"}, {0x00000001, "$00000001"}, {0x00BBFFFF, "$00BBFFFF"},
        {0x00ABCDEF, "$00ABCDEF"}, {0xFF000019, "$FF000019"}, {0xFF00001F, "$FF00001F"},
        {0xFFFFFFFF, "$FFFFFFFF"}, {0x80000000, "$80000000"}, {0x1FFFFFFE, "$1FFFFFFE"},
        {0x20000001, "$20000001"}, {0x01000000, "$01000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(ColourText, ReadsNamesAndIntegerTextsOnly)
{
    struct Case {
        const char* text;
        std::optional<ColourValue> value;
    };
    // Decimal numbers must fit a signed 32-bit integer, while "$" numbers may fill all 32 bits:
    // "4294967295" is refused, but "$FFFFFFFF" reads. A negative number wraps around, so -16777201
    // + 2^32 = 4278190095, which is 0xFF00000F. The sign goes before the "$", and spaces are not
    // trimmed.
    const Case cases[] = {
        // names, any case
        {"clbtnface", 0xFF00000F},
        {"CLRED", 0x000000FF},
        {"cLmOnEyGrEeN", 0x00C0DCC0},
        // decimal and "$" hexadecimal, with or without a sign
        {"255", 0x000000FF},
        {"$FF", 0x000000FF},
        {"$ff", 0x000000FF},
        {"+255", 0x000000FF},
        {"+$FF", 0x000000FF},
        {"0", 0x00000000},
        {"$0080FFFF", 0x0080FFFF},
        {"8454143", 0x0080FFFF},
        {"$00000000FF", 0x000000FF},
        // negative numbers are their 32-bit two's-complement pattern
        {"-1", 0xFFFFFFFF},
        {"-16777201", 0xFF00000F},
        {"-$1", 0xFFFFFFFF},
        {"-2147483648", 0x80000000},
        {"2147483647", 0x7FFFFFFF},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"$FF00000F", 0xFF00000F},
        // out of range
        {"2147483648", std::nullopt},
        {"4294967295", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        // other hexadecimal prefixes are not colours
        {"0xFF", std::nullopt},
        {"0XFF", std::nullopt},
        {"xFF", std::nullopt},
        {"-x1", std::nullopt},
        // neither a name nor an integer
        {"", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"$-1", std::nullopt},
        {"clRed ", std::nullopt},
        {" clRed", std::nullopt},
        {"clRe", std::nullopt},
        {"clRedd", std::nullopt},
        {"Red", std::nullopt},
        {" 255", std::nullopt},
        {"255 ", std::nullopt},
        {"1.0", std::nullopt},
        {"$G0", std::nullopt},
        {"clBlac\xe2\x84\xaa", std::nullopt}, // Kelvin sign, not a letter k
    };
    // The texts are read as UTF-8 for the Kelvin sign, a single character whose Unicode lower case
    // is k. A comparison that folds all of Unicode would take that text for clBlack.
    for (const Case& c : cases)
        EXPECT_EQ(toColour(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ColourText, WrittenFormReadsBackToTheSameValue)
{
    // None of these values has a name, so each one goes through the hex form. Those with the top
    // bit set would fail if "$" numbers had the signed limit of decimal ones.
    const ColourValue values[] = {0x0080FFFF, 0xFFFFFFFF, 0x80000000, 0xFF000019, 0x00123456, 0x7FFFFFFF};
    for (ColourValue v : values)
        EXPECT_EQ(toColour(colourText(v)), v) << v;
}

TEST(ColourText, TextThatDoesNotReadReportsTheIntegerError)
{
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"clPink", "'clPink' is not a valid integer value."},
        {"", "'' is not a valid integer value."},
        {"0x10", "'0x10' is not a valid integer value."},
        {"4294967295", "'4294967295' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        try {
            toColourOrThrow(QString::fromLatin1(c.text));
            // Reached only when nothing was thrown; without it, a text that wrongly reads would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const ConversionError& e) {
            // The report quotes the text as it was given and speaks of an integer even where a
            // colour name was meant, as with clPink.
            EXPECT_EQ(e.report(), QString::fromLatin1(c.report));
        }
    }
    EXPECT_EQ(toColourOrThrow(QStringLiteral("clSkyBlue")), 0x00F0CAA6u);
}

TEST(ColourText, SystemColoursAreTheValuesWithTheTopBitSet)
{
    EXPECT_TRUE(isSystemColour(0xFF00000F));
    // The index is what remains without the top byte: 0x0F is 15.
    EXPECT_EQ(systemColourIndex(0xFF00000F), 15);
    EXPECT_EQ(systemColour(SystemColour::MenuBar), 0xFF00001Eu);
    // clNone (0x1FFFFFFF) and clDefault (0x20000000) have bits set in the top byte, but not the
    // topmost one, so they have no system colour index.
    EXPECT_FALSE(isSystemColour(colours::None));
    EXPECT_FALSE(isSystemColour(colours::Default));
    EXPECT_FALSE(isSystemColour(0x00FFFFFF));
}
