/*
 * Checks how an INI text becomes an in-memory document and back: parse() splits the text into
 * lines, the read methods look a key up by section and name, and toString() puts the lines
 * together with CR LF ends. Reads convert the stored text and fall back to the caller's default
 * when the key is missing or the text does not convert. Writes change one line or add one, and the
 * remaining lines stay as they were. The tests compare whole serialised texts, so a lost, moved or
 * reformatted line shows up as a failure.
 */
#include "files/ini_document.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zendrell;

namespace {

// Builds a document with one section and one key. The value goes in through parse() and not
// through writeText(), so blanks, tabs and quotes reach the read methods just as they would stand
// in a file.
IniDocument withValue(const QString& value)
{
    return IniDocument::parse(QStringLiteral("[Zendrell]\r\nOutputs=") + value + QStringLiteral("\r\n"));
}

} // namespace

TEST(IniDocument, ReadsIntegersOrGivesTheDefault)
{
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // No valid row expects 7, so a result of 7 can come from the default alone.
    const std::int32_t d = 7;
    const Case cases[] = {
        {"300", 300}, // the whole value; a caller that keeps a byte masks it
        {"-1", -1},
        {"+5", 5},
        {"0", 0},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$00000000FF", 255}, // leading zeros are no overflow
        {"  42\t", 42},        // blanks around the value
        {"\"42\"", 42},        // quotes around it
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$FFFFFFFF", -1}, // hexadecimal is a 32-bit pattern
        {"$7fffffff", 2147483647},
        // anything else gives the default
        {"abc", d},
        {"", d},
        {"12a", d},
        {"1 2", d},
        {"- 1", d},
        {"$", d},
        {"0x", d},
        {"-$1F", d},
        {"x1F", d},
        {"1.5", d},
        {"99999999999", d},
        {"2147483648", d},
        {"-2147483649", d},
        {"$100000000", d},
        {"\xd9\xa3", d}, // an Arabic-Indic digit three
    };
    // The text stays unconverted in the document until it is read, so each row tests the
    // conversion in readInteger(). For example "$FFFFFFFF" sets all 32 bits and reads as -1, while
    // "$100000000" needs a 33rd bit and gives 7.
    for (const Case& c : cases) {
        const IniDocument doc = withValue(QString::fromUtf8(c.value));
        EXPECT_EQ(doc.readInteger(u"Zendrell", u"Outputs", d), c.expected) << c.value;
    }
    // An empty document has no section to search, and that gives the default as well.
    EXPECT_EQ(IniDocument().readInteger(u"Zendrell", u"Outputs", d), d);
}

TEST(IniDocument, ReadsBooleansAsIntegers)
{
    // Each text is read with both defaults. A text that reads as an integer gives the same answer
    // twice, true for any non-zero number such as 2 or -1. A text that does not, such as "yes" or
    // even "true", gives back whichever default was passed.
    struct Case {
        const char* value;
        bool givenFalse; // read with the default false
        bool givenTrue;  // read with the default true
    };
    const Case cases[] = {
        {"1", true, true},   {"0", false, false}, {"-1", true, true}, {"$0", false, false},
        {"2", true, true},   {"yes", false, true}, {"true", false, true}, {"", false, true},
    };
    for (const Case& c : cases) {
        const IniDocument doc = withValue(QString::fromUtf8(c.value));
        EXPECT_EQ(doc.readBoolean(u"Zendrell", u"Outputs", false), c.givenFalse) << c.value;
        EXPECT_EQ(doc.readBoolean(u"Zendrell", u"Outputs", true), c.givenTrue) << c.value;
    }
    EXPECT_TRUE(IniDocument().readBoolean(u"Zendrell", u"Inputs", true));
}

TEST(IniDocument, ReadsTextsTrimmedAndUnquoted)
{
    // Blanks around the value go first, then one pair of equal quotes. That order matters for "
    // 'single' ", where the quotes are at the ends only after trimming. A lone quote mark stays,
    // as one character cannot both open and close a pair.
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"  pump on \t", "pump on"},
        {"\"  pump on  \"", "  pump on  "}, // blanks inside the quotes stay
        {" 'single' ", "single"},
        {"\"mixed'", "\"mixed'"},
        {"'\"both\"'", "\"both\""}, // one pair only
        {"\"", "\""},
        {"\"\"", ""},
        {"a=b", "a=b"}, // only the first "=" ends the key
        {"", ""},       // an empty value is a value, not a missing key
    };
    for (const Case& c : cases) {
        const IniDocument doc = withValue(QString::fromUtf8(c.value));
        // The default is a word that no row expects, so the rows with an empty result show that a
        // present but empty key does not fall back to it.
        EXPECT_EQ(doc.readText(u"Zendrell", u"Outputs", QStringLiteral("default")), QString::fromUtf8(c.expected))
            << c.value;
    }
}

TEST(IniDocument, ReadsAtMost2047Characters)
{
    // The first text is well over the limit and is cut to 2047; the second has exactly 2047 and
    // must come back whole.
    const QString longText(3000, u'x');
    EXPECT_EQ(withValue(longText).readText(u"Zendrell", u"Outputs", {}), QString(2047, u'x'));
    EXPECT_EQ(withValue(QString(2047, u'y')).readText(u"Zendrell", u"Outputs", {}).size(), 2047);
    // A character outside the basic plane is not cut in half.
    const QString clef = QString(2046, u'z') + QString::fromUcs4(U"\U0001D11E") + QStringLiteral("tail");
    // The clef takes two UTF-16 units, the 2047th and 2048th of the text. A plain cut at 2047
    // would keep half of the pair, so the whole character is dropped and 2046 units remain.
    EXPECT_EQ(withValue(clef).readText(u"Zendrell", u"Outputs", {}), QString(2046, u'z'));
}

TEST(IniDocument, MatchesNamesWithoutRegardToCase)
{
    // Each header spelling is combined with each key spelling. Blanks inside the brackets and
    // around the key name do not count either.
    for (const char* header : {"[Zendrell]", "[ZENDRELL]", "[zendrell]", "[ Zendrell ]"}) {
        for (const char* key : {"INLabel", "InLabel", "inlabel", " INLABEL "}) {
            const IniDocument doc = IniDocument::parse(QStringLiteral("%1\r\n%2=$00FF0000\r\n").arg(header, key));
            EXPECT_EQ(doc.readText(u"Zendrell", u"InLabel", {}), QStringLiteral("$00FF0000")) << header << key;
            // The names asked for may differ in case from those in the text, too.
            EXPECT_EQ(doc.readText(u"zendrell", u"INLABEL", {}), QStringLiteral("$00FF0000")) << header << key;
        }
    }
}

TEST(IniDocument, MissingSectionsAndKeysGiveTheDefault)
{
    const IniDocument doc = IniDocument::parse(
        u"Port=LPT1\r\n[Zendrell]\r\nPort=LPT1\r\n; Debug=1\r\nDebug\r\n[Daily]\r\nTime1=10:00\r\n[Extended\r\nDate1=1\r\n");
    // First the whole section is missing, then just the key in a section that exists. Both give
    // the caller's default.
    EXPECT_EQ(doc.readText(u"Dates", u"Date1", QStringLiteral("now")), QStringLiteral("now"));
    EXPECT_EQ(doc.readText(u"Zendrell", u"Sound", QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_FALSE(doc.contains(u"Zendrell", u"Debug")); // a comment and a line without "=" are no keys
    EXPECT_FALSE(doc.contains(u"Zendrell", u"Time1")); // keys of another section
    EXPECT_FALSE(doc.contains(u"Extended", u"Date1")); // a header without its "]" opens no section
    EXPECT_TRUE(doc.contains(u"Daily", u"Date1"));      // so the line stays in the section before
}

TEST(IniDocument, TheFirstOfTwoSectionsOrKeysCounts)
{
    // "[A]" and "[a]" are the same name, so the second section is never reached by a lookup: its
    // j=4 stays hidden, and j counts as missing.
    IniDocument doc = IniDocument::parse(u"[A]\r\nk=1\r\nk=2\r\n[B]\r\n[a]\r\nk=3\r\nj=4\r\n");
    EXPECT_EQ(doc.readInteger(u"A", u"k", 0), 1);
    EXPECT_FALSE(doc.contains(u"A", u"j"));
    // The write changes the first k, which is the one a read finds, and keeps the spelling "k" of
    // the file although "K" was passed.
    doc.writeText(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("9"));
    // The first section has no j, so a new line is added at its end. Changing j=4 in the second
    // section instead would store a value that no read could find.
    doc.writeText(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("5"));
    EXPECT_EQ(doc.toString(), QStringLiteral("[A]\r\nk=9\r\nk=2\r\nj=5\r\n[B]\r\n[a]\r\nk=3\r\nj=4\r\n"));
}

TEST(IniDocument, UpdatesKeysInPlaceAndKeepsEveryOtherLine)
{
    const QString before = QStringLiteral(
        "; written by hand\r\n"
        "[zendrell]\r\n"
        "  port = LPT1  \r\n"
        "Unknown=kept\r\n"
        "\r\n"
        "odd line\r\n"
        "[Dates]\r\n"
        "Date1=01/01/2030    10:00\r\n");
    IniDocument doc = IniDocument::parse(before);
    // The line is kept up to and including its "=", so the indent, the lower-case name and the
    // blank before "=" survive. What follows is replaced whole, with its blanks: "  port = LPT1  "
    // becomes "  port =LPT2".
    doc.writeText(QStringLiteral("Zendrell"), QStringLiteral("Port"), QStringLiteral("LPT2"));
    doc.writeInteger(QStringLiteral("DATES"), QStringLiteral("date1"), -5);
    EXPECT_EQ(doc.toString(), QStringLiteral(
                                  "; written by hand\r\n"
                                  "[zendrell]\r\n"
                                  "  port =LPT2\r\n"
                                  "Unknown=kept\r\n"
                                  "\r\n"
                                  "odd line\r\n"
                                  "[Dates]\r\n"
                                  "Date1=-5\r\n"));
    // An update adds no line and removes none.
    EXPECT_EQ(doc.lines().size(), IniDocument::parse(before).lines().size());
}

TEST(IniDocument, NewKeysEndTheirSectionAndNewSectionsEndTheDocument)
{
    // The last line has no line end, so a section added after it must not run on in the same line.
    IniDocument doc = IniDocument::parse(u"[Zendrell]\r\nPort=LPT1\r\n\r\n; dates\r\n[Dates]\r\n[Daily]\r\nTime1=10:00");
    // The new key goes after the last key, before the blank line and the comment, so that these
    // stay with the "[Dates]" header they precede.
    doc.writeBoolean(QStringLiteral("Zendrell"), QStringLiteral("Debug"), true);
    // A section without keys takes the new one directly below its header.
    doc.writeText(QStringLiteral("Dates"), QStringLiteral("Date1"), QStringLiteral("d"));
    // A new section is set off from the text before it by one blank line.
    doc.writeBoolean(QStringLiteral("Extended"), QStringLiteral("Date1"), false);
    EXPECT_EQ(doc.toString(), QStringLiteral(
                                  "[Zendrell]\r\nPort=LPT1\r\nDebug=1\r\n\r\n; dates\r\n"
                                  "[Dates]\r\nDate1=d\r\n"
                                  "[Daily]\r\nTime1=10:00\r\n"
                                  "\r\n[Extended]\r\nDate1=0\r\n"));
}

TEST(IniDocument, ANewDocumentListsSectionsAndKeysInWritingOrder)
{
    // Used on an empty document and again on the parsed result, so the same calls first add lines
    // and then find each of them in place.
    const auto writeAll = [](IniDocument& doc) {
        doc.writeText(QStringLiteral("Zendrell"), QStringLiteral("Port"), QStringLiteral("LPT2"));
        doc.writeBoolean(QStringLiteral("Zendrell"), QStringLiteral("Debug"), false);
        doc.writeInteger(QStringLiteral("Zendrell"), QStringLiteral("Outputs"), 44);
        doc.writeText(QStringLiteral("Zendrell"), QStringLiteral("INLabel"), QStringLiteral("$0080FFFF"));
        doc.writeText(QStringLiteral("Dates"), QStringLiteral("Date1"), QStringLiteral("01/02/2030    10:00"));
        doc.writeText(QStringLiteral("OnFor"), QStringLiteral("Time1"), QStringLiteral("1"));
        doc.writeBoolean(QStringLiteral("Extended"), QStringLiteral("Date1"), true);
    };
    // The first section of an empty document gets no blank line before it; the later ones do.
    IniDocument doc;
    writeAll(doc);
    const QString written = QStringLiteral(
        "[Zendrell]\r\nPort=LPT2\r\nDebug=0\r\nOutputs=44\r\nINLabel=$0080FFFF\r\n"
        "\r\n[Dates]\r\nDate1=01/02/2030    10:00\r\n"
        "\r\n[OnFor]\r\nTime1=1\r\n"
        "\r\n[Extended]\r\nDate1=1\r\n");
    EXPECT_EQ(doc.toString(), written);

    // Saving again over the file keeps the order and adds no lines.
    IniDocument again = IniDocument::parse(written);
    writeAll(again);
    EXPECT_EQ(again.toString(), written);
}

TEST(IniDocument, ParsesAnyLineEndsAndWritesCrLf)
{
    // CR LF, a lone LF and a lone CR each end one line. "[A]\r\n\r\n\n" therefore holds three
    // lines, two of them empty. A last line without an end gains one, but an empty text has no
    // lines and stays empty.
    struct Case {
        const char* text;
        const char* serialised;
    };
    const Case cases[] = {
        {"", ""},
        {"[A]", "[A]\r\n"},
        {"[A]\nk=1\rj=2\r\n", "[A]\r\nk=1\r\nj=2\r\n"},
        {"[A]\r\n\r\n\n", "[A]\r\n\r\n\r\n"},
        {"\r\n", "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniDocument::parse(QString::fromUtf8(c.text)).toString(), QString::fromUtf8(c.serialised)) << c.text;
    EXPECT_EQ(IniDocument::parse(u"[A]\rk=1\rj=2").readInteger(u"A", u"j", 0), 2);
}

TEST(IniDocument, AValueNeverSpansLines)
{
    IniDocument doc;
    // CR and LF each become one blank, so "\r\n" leaves two and "\n" one. Written as they are,
    // these breaks would bring a second header and a Port key into the file.
    doc.writeText(QStringLiteral("Zendrell"), QStringLiteral("Event1"), QStringLiteral("a\r\n[Zendrell]\nPort=1\rb"));
    EXPECT_EQ(doc.toString(), QStringLiteral("[Zendrell]\r\nEvent1=a  [Zendrell] Port=1 b\r\n"));
    // Parsed again, the text is still one value of Event1, with "Port=1" inside it.
    EXPECT_FALSE(IniDocument::parse(doc.toString()).contains(u"Zendrell", u"Port"));
}
