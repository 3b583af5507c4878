#include "base/key_filters.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(DigitKeyFilter, DigitsAndBackspacePass)
{
    for (char16_t c : u"0123456789\b") {
        if (c == 0)
            continue;
        EXPECT_EQ(digitKeyFilter(QChar(c)), QChar(c)) << int(c);
    }
}

TEST(DigitKeyFilter, EverythingElseBecomesNull)
{
    for (char16_t c : {u'a', u'A', u'x', u'$', u'-', u'+', u' ', u'.', u'\t', u'\r', u'/', u':', u'\x7f', u'\u0660', u'\uff10'})
        EXPECT_EQ(digitKeyFilter(QChar(c)), QChar(u'\0')) << int(c);
}

TEST(HexKeyFilter, HexDigitsPassInUpperCase)
{
    struct Case {
        char16_t typed, passed;
    };
    const Case cases[] = {{u'0', u'0'}, {u'9', u'9'}, {u'A', u'A'}, {u'F', u'F'}, {u'a', u'A'},
                          {u'f', u'F'}, {u'c', u'C'}, {u'\b', u'\b'}};
    for (const Case& k : cases)
        EXPECT_EQ(hexKeyFilter(QChar(k.typed)), QChar(k.passed)) << int(k.typed);
}

TEST(HexKeyFilter, EverythingElseBecomesNull)
{
    // g and G, the neighbours of the ranges, blanks and signs, Delete, and
    // characters beyond ASCII (U+00E1 moves down to U+00C1, still no digit).
    for (char16_t c : {u'g', u'G', u'@', u'`', u'z', u' ', u'-', u'+', u'$', u'x', u'\x7f', u'\t', u'\r', u'P', u'Y',
                       u'\u00e1', u'\uff21'})
        EXPECT_EQ(hexKeyFilter(QChar(c)), QChar(u'\0')) << int(c);
}

} // namespace
} // namespace zendrell
