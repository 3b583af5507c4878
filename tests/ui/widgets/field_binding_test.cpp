/*
 * Checks both directions between a Field and a Qt editor bound to it: text set on the field must
 * appear in the editor, and keys sent to the editor must reach the field. Cutting long lines is
 * tried first as a plain function on a table of texts, then through a bound editor.
 */
#include "base/field.h"
#include "ui/widgets/field_binding.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::ui {
namespace {

TEST(CutLongLines, CutsOnlyTheLinesOverTheLimit)
{
    const QString e(QChar(0x2026));
    struct Case {
        QString text;
        QString shown;
    };
    // The limit counts the characters kept on a line, without the newline or the ellipsis: at 4,
    // "abcd" stays whole and "abcde" becomes "abcd" plus the ellipsis.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("abcd"), QStringLiteral("abcd")},
        {QStringLiteral("abcde"), QStringLiteral("abcd") + e},
        {QStringLiteral("ab\nabcdef\nxy"), QStringLiteral("ab\nabcd") + e + QStringLiteral("\nxy")},
        {QStringLiteral("abcdef\n"), QStringLiteral("abcd") + e + QStringLiteral("\n")},
        {QStringLiteral("12345\n\n123456789\nabcd\n"),
         QStringLiteral("1234") + e + QStringLiteral("\n\n1234") + e + QStringLiteral("\nabcd\n")},
        {QStringLiteral("abcd\nabcd\n"), QStringLiteral("abcd\nabcd\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutLongLines(c.text, 4), c.shown) << c.text.toStdString();
    // A limit of 0 turns the cutting off.
    EXPECT_EQ(cutLongLines(QStringLiteral("abcdefgh"), 0), QStringLiteral("abcdefgh"));
}

TEST(BindPlainText, ShowsLongLinesCutAndKeepsTheFieldWhole)
{
    Field field;
    QPlainTextEdit edit;
    bindPlainText(&edit, field, 5);
    field.set(QStringLiteral("out 1\ninput 1234567 out 2"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("out 1\ninput") + QChar(0x2026));
    EXPECT_EQ(field.text(), QStringLiteral("out 1\ninput 1234567 out 2"));
    // A user edit makes the field what the editor holds.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    // The part that was cut, " 1234567 out 2", is now gone from the field too.
    EXPECT_EQ(field.text(), QStringLiteral("out 1\ninput") + QChar(0x2026) + QStringLiteral("x"));
}

TEST(BindLineEdit, TypedTextKeepsTheLimitAndProgramTextIsShownWhole)
{
    Field field(QString(), 3);
    QLineEdit edit;
    bindLineEdit(&edit, field);
    QTest::keyClicks(&edit, QStringLiteral("abcdef"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    field.set(QStringLiteral("longer text"));
    EXPECT_EQ(edit.text(), QStringLiteral("longer text"));
    // Shortening an over-long text is allowed.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Ten characters still exceed the limit of 3, yet the edit is taken.
    EXPECT_EQ(field.text(), QStringLiteral("longer tex"));
}

} // namespace
} // namespace zendrell::ui
