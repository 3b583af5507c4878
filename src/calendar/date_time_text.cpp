/*
 * Turns moments and times of day in milliseconds into the calendar's fixed texts and back.
 * Formatting appends digits in pairs; reading runs one Scanner left to right over the text and
 * gives nothing at the first mismatch. The readers do not throw for a bad text: a caller that
 * wants an exception throws what the two error builders return.
 */
#include "date_time_text.h"

#include "host/clock.h"

#include <QDate>

namespace zendrell {

namespace {

constexpr std::int64_t MsPerDay = Clock::MsPerDay;

void put2(QString& out, std::int64_t v)
{
    out += QLatin1Char(static_cast<char>('0' + (v / 10) % 10));
    out += QLatin1Char(static_cast<char>('0' + v % 10));
}

// Rounds down where plain division rounds toward zero. For -1 ms, q is 0 with a remainder of -1,
// so the result is day -1, 31/12/1969, not the first day of 1970.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A small cursor over the text; every reader returns false on a mismatch.
struct Scanner {
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    void skipBlanks()
    {
        while (!atEnd() && s[i] == QLatin1Char(' '))
            ++i;
    }
    bool literal(char c)
    {
        if (atEnd() || s[i] != QLatin1Char(c))
            return false;
        ++i;
        return true;
    }
    // Reads minDigits..maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int& value)
    {
        int n = 0;
        value = 0;
        // A digit past maxDigits stays unread for the next step: in "123/" the day takes 12 and
        // the slash then fails on 3.
        while (n < maxDigits && !atEnd() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
            value = value * 10 + (s[i].unicode() - '0');
            ++i;
            ++n;
        }
        return n >= minDigits;
    }
    // hh:mm[:ss] as milliseconds since midnight.
    bool time(std::int64_t& ms)
    {
        int h = 0, m = 0, sec = 0;
        if (!number(1, 2, h) || !literal(':') || !number(2, 2, m))
            return false;
        // The colon, once consumed, demands two digits: "12:30" passes with zero seconds, "12:30:"
        // fails.
        if (literal(':') && !number(2, 2, sec))
            return false;
        if (h > 23 || m > 59 || sec > 59)
            return false;
        ms = ((std::int64_t{h} * 60 + m) * 60 + sec) * 1000;
        return true;
    }
};

} // namespace

QString formatDate(std::int64_t localMs)
{
    const QDate d = QDate::fromJulianDay(floorDiv(localMs, MsPerDay) + Clock::UnixEpochJulianDay);
    QString out;
    out.reserve(10);
    put2(out, d.day());
    out += QLatin1Char('/');
    put2(out, d.month());
    out += QLatin1Char('/');
    put2(out, d.year() / 100);
    put2(out, d.year() % 100);
    return out;
}

QString formatTimeOfDay(std::int64_t msOfDay)
{
    // Wrapping into one day first keeps minutes within 0..1439, so 86,400,000 ms shows as 00:00.
    const std::int64_t minutes = timeOfDayMs(msOfDay) / 60'000;
    QString out;
    out.reserve(5);
    put2(out, minutes / 60);
    out += QLatin1Char(':');
    put2(out, minutes % 60);
    return out;
}

QString formatDateTime(std::int64_t localMs)
{
    return formatDate(localMs) + QStringLiteral("    ") + formatTimeOfDay(timeOfDayMs(localMs));
}

std::optional<std::int64_t> readDateTime(QStringView text)
{
    Scanner sc{text};
    int day = 0, month = 0, year = 0;
    sc.skipBlanks();
    if (!sc.number(1, 2, day) || !sc.literal('/') || !sc.number(1, 2, month) || !sc.literal('/') || !sc.number(4, 4, year))
        return std::nullopt;
    // number() checks only digit counts; the calendar check that refuses 31/02 happens here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    std::int64_t ms = 0;
    const qsizetype beforeBlanks = sc.i;
    sc.skipBlanks();
    if (!sc.atEnd()) {
        // Requires a blank between year and time: "01/02/202412:30" is refused, while trailing
        // blanks alone leave midnight.
        if (sc.i == beforeBlanks || !sc.time(ms))
            return std::nullopt;
        sc.skipBlanks();
        if (!sc.atEnd())
            return std::nullopt;
    }
    // 02/01/1970 01:00 is one day past the epoch: 86,400,000 + 3,600,000 = 90,000,000.
    return (date.toJulianDay() - Clock::UnixEpochJulianDay) * MsPerDay + ms;
}

std::optional<std::int64_t> readTimeOfDay(QStringView text)
{
    Scanner sc{text};
    std::int64_t ms = 0;
    sc.skipBlanks();
    if (!sc.time(ms))
        return std::nullopt;
    sc.skipBlanks();
    if (!sc.atEnd())
        return std::nullopt;
    return ms;
}

ConversionError invalidDateTime(const QString& text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

ConversionError invalidTime(const QString& text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid time").arg(text));
}

} // namespace zendrell
