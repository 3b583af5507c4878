/*
 * Checks the text forms of dates and times against moments held as local milliseconds, in both
 * directions. Expected moments are built by one helper through the clock's own conversion, so the
 * formatter, the reader and the clock are compared on a single scale. Writing is checked first,
 * then reading back what was written, then tables of accepted and rejected input. The later tests
 * check that the manual and system clocks report on that same scale, including moments before
 * 1970, where the count is negative.
 */
#include "calendar/date_time_text.h"
#include "support/manual_clock.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

std::int64_t at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return Clock::toLocalMs(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

TEST(DateTimeText, WritesDayMonthYearFourBlanksHoursMinutes)
{
    // Seconds and milliseconds are cut off, not rounded: 12:34:56.789 gives 12:34, and
    // 23:59:59.999 stays on its own day.
    EXPECT_EQ(formatDateTime(at(2026, 6, 1, 12, 34, 56, 789)), QStringLiteral("01/06/2026    12:34"));
    EXPECT_EQ(formatDateTime(at(1999, 12, 31, 23, 59, 59, 999)), QStringLiteral("31/12/1999    23:59"));
    EXPECT_EQ(formatDateTime(at(2000, 2, 29, 0, 0)), QStringLiteral("29/02/2000    00:00"));
    EXPECT_EQ(formatDate(at(2026, 1, 9, 7, 5)), QStringLiteral("09/01/2026"));
    // 25,559,999 ms is one millisecond short of 07:06 and still reads 07:05.
    EXPECT_EQ(formatTimeOfDay(7 * 3600000 + 5 * 60000 + 59999), QStringLiteral("07:05"));
    EXPECT_EQ(formatTimeOfDay(0), QStringLiteral("00:00"));
}

TEST(DateTimeText, ReadsBackTheMinuteItWrote)
{
    // These moments lie on whole minutes because the text carries no seconds; any other moment
    // would not come back equal.
    for (std::int64_t ms : {at(2026, 6, 1, 12, 34), at(1970, 1, 1, 0, 0), at(2099, 12, 31, 23, 59), at(1960, 3, 4, 5, 6)}) {
        const auto back = readDateTime(formatDateTime(ms));
        ASSERT_TRUE(back.has_value()) << formatDateTime(ms).toStdString();
        EXPECT_EQ(*back, ms);
    }
}

TEST(DateTimeText, IgnoresTheLocale)
{
    const QLocale saved;
    // The default locale belongs to the whole process, so it is put back before the first ASSERT,
    // which would leave the test early and pass the US locale on to later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = formatDateTime(at(2026, 3, 4, 17, 8));
    const auto back = readDateTime(text);
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("04/03/2026    17:08"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, at(2026, 3, 4, 17, 8));
}

// The unit of expected depends on the table: local milliseconds for date-times, milliseconds since
// midnight for times of day. It is compared only when ok is true, so rejected rows carry 0.
struct DateCase {
    const char* text;
    bool ok;
    std::int64_t expected;
};

TEST(DateTimeText, ReadingDateTimes)
{
    const DateCase cases[] = {
        {"01/06/2026    12:00", true, at(2026, 6, 1, 12, 0)},
        {"1/6/2026 9:05", true, at(2026, 6, 1, 9, 5)},
        {"01/06/2026    12:00:30", true, at(2026, 6, 1, 12, 0, 30)},
        {"  01/06/2026    12:00  ", true, at(2026, 6, 1, 12, 0)},
        {"01/06/2026", true, at(2026, 6, 1, 0, 0)},
        {"29/02/2024    00:00", true, at(2024, 2, 29, 0, 0)},
        {"", false, 0},
        {"    ", false, 0},
        {"29/02/2026    00:00", false, 0},
        {"32/01/2026    12:00", false, 0},
        {"01/13/2026    12:00", false, 0},
        {"01/06/26    12:00", false, 0},
        {"01-06-2026    12:00", false, 0},
        {"01/06/202612:00", false, 0},
        {"01/06/2026    24:00", false, 0},
        {"01/06/2026    12:60", false, 0},
        {"01/06/2026    12", false, 0},
        {"01/06/2026    12:0x", false, 0},
        {"01/06/2026    12:00:60", false, 0},
        {"01/06/2026    12:00 x", false, 0},
        {"Date1", false, 0},
    };
    for (const auto& c : cases) {
        const auto r = readDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        // A wrongly rejected text has already failed above; testing r as well keeps the empty
        // optional from being dereferenced.
        if (c.ok && r) {
            EXPECT_EQ(*r, c.expected) << c.text;
        }
    }
}

TEST(DateTimeText, ReadingTimesOfDay)
{
    // The hour may have one digit but the minutes need two, so "9:05" gives 32,700,000 while
    // "12:3" is refused.
    const DateCase cases[] = {
        {"10:00", true, 36'000'000},
        {"00:00", true, 0},
        {"9:05", true, 9 * 3'600'000 + 5 * 60'000},
        {"23:59:59", true, 86'399'000},
        {" 12:30 ", true, 45'000'000},
        {"24:00", false, 0},
        {"12:60", false, 0},
        {"12:3", false, 0},
        {"1200", false, 0},
        {"ab:cd", false, 0},
        {"", false, 0},
        {"12:30pm", false, 0},
    };
    for (const auto& c : cases) {
        const auto r = readTimeOfDay(QString::fromLatin1(c.text));
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (c.ok && r) {
            EXPECT_EQ(*r, c.expected) << c.text;
        }
    }
}

TEST(DateTimeText, ConversionMessages)
{
    EXPECT_EQ(invalidDateTime(QStringLiteral("x")).report(), QStringLiteral("'x' is not a valid date and time."));
    EXPECT_EQ(invalidTime(QStringLiteral("ab:cd")).report(), QStringLiteral("'ab:cd' is not a valid time."));
}

TEST(ClockLocalMs, ManualClockFollowsAdvanceAndSetNow)
{
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(23, 59, 59, 500)));
    EXPECT_EQ(clock.localMs(), at(2026, 6, 1, 23, 59, 59, 500));
    // 59.500 s plus 0.700 s is 60.200 s, which carries through the minute, hour and day to leave
    // 200 ms after midnight.
    clock.advance(700);
    EXPECT_EQ(clock.localMs(), at(2026, 6, 2, 0, 0, 0, 200));
    EXPECT_EQ(timeOfDayMs(clock.localMs()), 200);
    clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
    EXPECT_EQ(clock.localMs(), at(2025, 1, 1, 8, 0));
}

TEST(ClockLocalMs, SystemClockAgreesWithTheLocalTime)
{
    SystemClock clock;
    // The reading is bracketed by two others because time moves on between the calls; one
    // millisecond of disagreement is tolerated at either end.
    const std::int64_t before = Clock::toLocalMs(QDateTime::currentDateTime());
    const std::int64_t reading = clock.localMs();
    const std::int64_t after = Clock::toLocalMs(QDateTime::currentDateTime());
    EXPECT_GE(reading, before - 1);
    EXPECT_LE(reading, after + 1);
}

TEST(DateTimeText, TimeOfDayOfMomentsBefore1970)
{
    // This moment is -3,600,000 ms, so a plain remainder would be negative; the time of day has to
    // wrap up to 82,800,000.
    EXPECT_EQ(timeOfDayMs(at(1969, 12, 31, 23, 0)), 23 * 3'600'000);
    EXPECT_EQ(formatDateTime(at(1969, 12, 31, 23, 0)), QStringLiteral("31/12/1969    23:00"));
}

} // namespace
} // namespace zendrell
