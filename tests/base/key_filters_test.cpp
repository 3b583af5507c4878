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

} // namespace
} // namespace zendrell
