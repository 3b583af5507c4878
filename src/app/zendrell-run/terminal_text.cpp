/*
 * Finds the first control character, then rebuilds the text from there with escapes; a text
 * without one is returned as a plain copy.
 */
#include "terminal_text.h"

namespace zendrell {

namespace {

bool isControl(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString escapeControls(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && !isControl(text[first].unicode()))
        ++first;
    if (first == text.size())
        return text.toString();
    QString out = text.left(first).toString();
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // At least two hex digits, padded with zero: a bell (7) becomes "\x07", an escape (27)
        // "\x1B".
        if (isControl(c))
            out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += text[i];
    }
    return out;
}

} // namespace zendrell
