/*
 * Converts number texts to 32-bit integers along one path: toInteger strips the sign and radix
 * prefix, and digitsToInteger adds up the digits. The other two functions wrap toInteger, one
 * throwing on failure and one testing for a positive value.
 */
#include "number_text.h"

#include "conversion_error.h"

namespace zendrell {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> toInteger(QStringView text, HexDigits form)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    // A lone "0" matches neither prefix test and stays a decimal digit; "0x" alone has no digits
    // left and is refused below.
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    return digitsToInteger(text.mid(i), hex, negative, form);
}

std::optional<std::int32_t> digitsToInteger(QStringView digits, bool hex, bool negative, HexDigits form)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    // The negative limit is one higher, so "-2147483648" converts while "2147483648" does not.
    const std::uint64_t limit = hex && form == HexDigits::Pattern ? 0xFFFFFFFFull
                                                                  : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (const QChar c : digits) {
        const int d = hex ? hexDigit(c) : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > limit)
            return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negated as unsigned because 0x80000000 has no positive signed counterpart; it maps to
    // itself, the lowest 32-bit integer.
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::int32_t toIntegerOrThrow(const QString& text)
{
    if (const auto v = toInteger(text))
        return *v;
    throw ConversionError::invalidInteger(text);
}

bool isNum(QStringView text)
{
    const auto v = toInteger(text);
    return v && *v > 0;
}

} // namespace zendrell
