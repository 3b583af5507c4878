/*
 * Cuts text at its line breaks in one pass, and rejoins the pieces with CR LF.
 */
#include "line_breaks.h"

namespace zendrell {

QStringList splitLines(QStringView text)
{
    QStringList pieces;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        pieces.append(text.mid(start, i - start).toString());
        // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an
        // empty piece.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    pieces.append(text.mid(start).toString());
    return pieces;
}

QString withCrLf(QStringView text)
{
    return splitLines(text).join(QStringLiteral("\r\n"));
}

} // namespace zendrell
