#pragma once

#include "base/conversion_error.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace zendrell {

// The calendar's text forms. Moments are local wall-clock milliseconds since
// 1970-01-01 00:00 (Clock::localMs); times of day are milliseconds since
// midnight. The forms are fixed, whatever the locale: day/month/year with "/"
// and hours:minutes with ":", so a file written on one machine reads back to
// the same minute on any other.

// "dd/mm/yyyy    hh:mm" (four blanks, 24-hour clock, no seconds).
inline constexpr const char* DateTimeFormat = "dd/mm/yyyy    hh:mm";

// The minute of a moment in DateTimeFormat.
QString formatDateTime(std::int64_t localMs);
// The day part alone, "dd/mm/yyyy".
QString formatDate(std::int64_t localMs);
// "hh:mm" of a time of day in milliseconds (the seconds are dropped).
QString formatTimeOfDay(std::int64_t msOfDay);

// Reads day/month/year, then after blanks hours:minutes with optional
// ":seconds"; a text with no time reads as midnight. One- or two-digit day,
// month and hour; a four-digit year; blanks around the whole are allowed.
std::optional<std::int64_t> readDateTime(QStringView text);
// Reads hours:minutes with optional ":seconds" (blanks around allowed).
std::optional<std::int64_t> readTimeOfDay(QStringView text);

ConversionError invalidDateTime(const QString& text);
ConversionError invalidTime(const QString& text);

// The time of day of a moment, in milliseconds since midnight.
inline std::int64_t timeOfDayMs(std::int64_t localMs)
{
    constexpr std::int64_t day = 86'400'000;
    const std::int64_t r = localMs % day;
    return r < 0 ? r + day : r;
}

} // namespace zendrell
