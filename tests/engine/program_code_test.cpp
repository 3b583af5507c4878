/*
 * Checks how program text is cut into lines, how a line is sorted by kind and split into tokens,
 * and how a token is classified. The functions are called directly on strings, without a
 * controller or a run. Splitting either gives the full token list or names the piece that stopped
 * it.
 */
#include "engine/program_code.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

QStringList texts(const SplitResult& r)
{
    QStringList out;
    for (const Token& t : r.tokens)
        out << t.text;
    return out;
}

SplitResult split(const QString& line)
{
    // The callback answers true at each step, so the split is never cut short from outside.
    return splitRule(line, [] { return true; });
}

} // namespace

TEST(ProgramCode, CountsLinesLikeTheEditor)
{
    EXPECT_EQ(codeLines(QString()).size(), 0);
    EXPECT_EQ(codeLines(QStringLiteral("a\n")).size(), 1);
    EXPECT_EQ(codeLines(QStringLiteral("a\n\n")).size(), 2);
    EXPECT_EQ(codeLines(QStringLiteral("a\r\nb")), QStringList({"a", "b"}));
    EXPECT_EQ(codeLines(QStringLiteral("a\rb\r")), QStringList({"a", "b"}));
    // A line feed followed by a carriage return is not a pair: the first ends b, and the carriage
    // return with the next line feed ends an empty line.
    EXPECT_EQ(codeLines(QStringLiteral("a\r\rb\n\r\nc")), QStringList({"a", "", "b", "", "c"}));
}

TEST(ProgramCode, LineKinds)
{
    EXPECT_EQ(lineKind(QStringLiteral(";note")), LineKind::Comment);
    // The semicolon counts only as the very first character. After a blank the line is a rule, and
    // its lone semicolon is then rejected as a piece.
    EXPECT_EQ(lineKind(QStringLiteral(" ;note")), LineKind::Rule);
    EXPECT_EQ(lineKind(QStringLiteral("x")), LineKind::Short);
    EXPECT_EQ(lineKind(QString()), LineKind::Short);
}

TEST(ProgramCode, LowerCasesAsciiLettersOnly)
{
    EXPECT_EQ(lowerAscii(QStringLiteral("Input 1 OUT 2 \u00c9")), QStringLiteral("input 1 out 2 \u00c9"));
}

TEST(ProgramCode, SplitsAtBlanksOnly)
{
    // The double blank leaves no empty piece between its neighbours, unlike a blank at the end of
    // the line.
    EXPECT_EQ(texts(split(QStringLiteral("input 1 and  not input 2 out 4"))),
              QStringList({"input", "1", "and", "not", "input", "2", "out", "4"}));
    // The last piece is taken as it stands; a trailing blank leaves an empty one.
    EXPECT_EQ(texts(split(QStringLiteral("out x\t"))), QStringList({"out", "x\t"}));
    EXPECT_EQ(texts(split(QStringLiteral("out 2 "))), QStringList({"out", "2", ""}));
    // Control characters around a piece are trimmed.
    EXPECT_EQ(texts(split(QStringLiteral("\tinput 1 out 2"))), QStringList({"input", "1", "out", "2"}));
}

TEST(ProgramCode, RejectsBadPieces)
{
    // A tab does not split, so 1, tab and 2 stay one piece that is no number.
    const struct {
        const char* line;
        const char* bad;
    } cases[] = {
        {"input x out 2", "x"}, {"input 0 out 2", "0"}, {"input -3 out 2", "-3"},
        {"input 1\t2 out 3", "1\t2"}, {" ; note here", ";"},
    };
    for (const auto& c : cases) {
        const SplitResult r = split(QString::fromUtf8(c.line));
        ASSERT_TRUE(r.badToken) << c.line;
        EXPECT_EQ(*r.badToken, QString::fromUtf8(c.bad)) << c.line;
    }
}

TEST(ProgramCode, TokenTableHolds101Tokens)
{
    QString fits;
    for (int i = 0; i < 100; ++i)
        fits += QStringLiteral("1 ");
    fits += QStringLiteral("last");
    EXPECT_FALSE(split(fits).badToken);
    EXPECT_EQ(split(fits).tokens.size(), 101u);

    // One more piece in front makes 102, and the piece reported is the one that no longer fits,
    // not the one added.
    const SplitResult over = split(QStringLiteral("2 ") + fits);
    ASSERT_TRUE(over.badToken);
    EXPECT_EQ(*over.badToken, QStringLiteral("last"));
}

TEST(ProgramCode, YieldsBeforeEverySplittingStep)
{
    int yields = 0;
    splitRule(QStringLiteral("input 1 out 2"), [&] {
        ++yields;
        return true;
    });
    EXPECT_EQ(yields, 4); // three blanks, then the step that finds none
}

TEST(ProgramCode, ClassifiesTokens)
{
    const Token one = Token::classify(QStringLiteral("1"));
    EXPECT_TRUE(one.converts);
    EXPECT_EQ(one.inputMask, 1);
    EXPECT_EQ(Token::classify(QStringLiteral("5")).inputMask, 16);
    EXPECT_EQ(Token::classify(QStringLiteral("0")).inputMask, 0);
    // A mask of -1 marks a text that is not a single character, while 0 is a one-character text
    // that matches no input. This is why reading "0" refreshes the lamps and "01" does not.
    EXPECT_EQ(Token::classify(QStringLiteral("01")).inputMask, -1);
    EXPECT_EQ(Token::classify(QStringLiteral("out")).kind, Token::Out);
    EXPECT_TRUE(Token::classify(QStringLiteral(";x")).semicolon);
}
