/*
 * Turns program text into the tokens the rules run on. The code is cut into lines, each line can
 * be sorted as comment, short or rule, and a rule is cut at its blanks into pieces that become
 * tokens with their spans. Keywords are compared in lower case only, so text has to be lowered
 * before it is split. Nothing here keeps state between calls.
 */
#include "program_code.h"

#include "base/number_text.h"

namespace zendrell {

Token Token::classify(const QString& text)
{
    Token t;
    t.text = text;
    if (text == u"input")
        t.kind = Input;
    else if (text == u"out")
        t.kind = Out;
    else if (text == u"and")
        t.kind = And;
    else if (text == u"or")
        t.kind = Or;
    else if (text == u"not")
        t.kind = Not;
    t.semicolon = text.startsWith(u';');
    if (const auto v = toInteger(text)) {
        t.converts = true;
        t.number = *v;
        t.point = pointKind(*v);
    }
    // "3" gives 1 << 2 = 4. Other single characters give 0, not a negative mask, so such a read
    // still updates the input lamps but yields false.
    if (text.size() == 1) {
        const char16_t c = text[0].unicode();
        t.inputMask = (c >= u'1' && c <= u'5') ? static_cast<std::int8_t>(1 << (c - u'1')) : 0;
    }
    return t;
}

QStringList codeLines(const QString& code)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = code.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && code[end] != u'\n' && code[end] != u'\r')
            ++end;
        lines.append(code.mid(start, end - start));
        // CR LF counts as one break, while LF CR makes an empty line between. A break at the very
        // end adds no line.
        if (end < n && code[end] == u'\r' && end + 1 < n && code[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

LineKind lineKind(const QString& line)
{
    // Tested before the length, so a lone ";" is a comment and not a short line.
    if (line.startsWith(u';'))
        return LineKind::Comment;
    if (line.size() < 2)
        return LineKind::Short;
    return LineKind::Rule;
}

QString lowerAscii(const QString& code)
{
    QString out = code;
    for (QChar& c : out) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

bool isKeyword(QStringView piece)
{
    return piece == u"input" || piece == u"out" || piece == u"and" || piece == u"or" || piece == u"not";
}

namespace {

// Removes every character of code 32 or below from both ends.
TextSpan trimControl(QStringView line, qsizetype b, qsizetype e)
{
    while (b < e && line[b].unicode() <= 32)
        ++b;
    while (e > b && line[e - 1].unicode() <= 32)
        --e;
    return {b, e - b};
}

} // namespace

// Pieces ended by a blank are trimmed of control characters; the last one is passed as it stands,
// even when empty. A visit that returns false ends the walk.
void forEachPiece(QStringView line, const std::function<bool(const Piece&)>& visit)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype blank = line.indexOf(u' ', start);
        if (blank < 0)
            break;
        if (!visit(Piece{trimControl(line, start, blank), false}))
            return;
        start = blank + 1;
    }
    visit(Piece{{start, line.size() - start}, true});
}

bool acceptedPiece(QStringView piece)
{
    return piece.isEmpty() || isKeyword(piece) || isNum(piece);
}

SplitResult splitRule(const QString& line, const std::function<bool()>& beforeStep)
{
    SplitResult result;
    auto full = [&result] { return static_cast<int>(result.tokens.size()) >= MaxTokens; };
    auto reject = [&result, &line, &full](const TextSpan& span) {
        result.badToken = line.mid(span.start, span.length);
        result.badSpan = span;
        result.overflow = full();
    };
    // The step callback runs for empty pieces too, so a line takes its number of blanks plus one
    // steps, the count bindReplay relies on.
    forEachPiece(line, [&](const Piece& p) {
        if (!beforeStep()) {
            result.abandoned = true;
            return false;
        }
        const QStringView text = QStringView(line).mid(p.span.start, p.span.length);
        // The last piece skips acceptedPiece: an unknown word there becomes a token, where earlier
        // in the line it would be rejected.
        if (p.last) {
            if (!full()) {
                result.tokens.push_back(Token::classify(text.toString()));
                result.spans.push_back(p.span);
            } else if (!text.isEmpty()) {
                // Past a full table only an empty last piece passes: it
                // reads the same as no piece.
                reject(p.span);
            }
            return true;
        }
        if (text.isEmpty())
            return true;
        if (!acceptedPiece(text) || full()) {
            reject(p.span);
            return false;
        }
        result.tokens.push_back(Token::classify(text.toString()));
        result.spans.push_back(p.span);
        return true;
    });
    return result;
}

} // namespace zendrell
