/*
 * Checks that elideForDisplay keeps text within a limit counted in QChars, the ellipsis included.
 */
#include "base/text_elide.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(TextElide, LongLinesAreCutWithAnEllipsis)
{
    const QChar ellipsis(0x2026);
    EXPECT_EQ(elideForDisplay(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(elideForDisplay(QString(), 3), QString());
    EXPECT_EQ(elideForDisplay(QStringLiteral("abcd"), 3), QStringLiteral("ab") + ellipsis);

    // With no limit passed, 200 applies: 199 characters of the text and the ellipsis.
    const QString huge(5 * 1024 * 1024, QLatin1Char('1'));
    const QString shown = elideForDisplay(huge);
    EXPECT_EQ(shown.size(), 200);
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_EQ(shown.left(199), huge.left(199));

    // A character outside the basic plane is kept whole or left out whole.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The clef takes two QChars. Limit 3 leaves two beside the ellipsis, enough for 'a' and half
    // the clef, so the clef is dropped; limit 4 has room for both halves.
    EXPECT_EQ(elideForDisplay(QStringLiteral("a") + clef + QStringLiteral("bc"), 3), QStringLiteral("a") + ellipsis);
    EXPECT_EQ(elideForDisplay(QStringLiteral("a") + clef + QStringLiteral("bc"), 4), QStringLiteral("a") + clef + ellipsis);
}

} // namespace
} // namespace zendrell
