#pragma once

#include "engine/clock.h"
#include "engine/controller_state.h"
#include "engine/dialogs.h"
#include "engine/field.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zendrell {

// The date-and-time events (inputs 61-68) and the daily events (inputs 71-78):
// their fields, the commands of the Dates and Daily Events pages, and the
// refresh the scan cycle runs at every evaluation step. Fields and arrays are
// indexed 1-8 by event (index 0 unused).
//
// The calendar owns the change handlers (onChange/onClick) of its fields; the
// window binds widgets to the fields and calls the commands below.
class CalendarEvents {
public:
    static constexpr int Count = 8;
    static constexpr int MaxMinutes = 1439;
    // The colour text of the selected field and of the three pickers.
    static constexpr const char* SelectionColour = "$00FDF9C6";

    // Which control a click on the Dates page came from (SetDate's sender).
    enum class DateControl { OnField, OffField, LatchBox, Page };
    // Which control a click on the Daily Events page came from (SetDailyFlag's
    // sender); Other stands for the page or the main window.
    enum class DailyControl { StartField, MinutesBox, Other };

    CalendarEvents(const Clock& clock, ControllerState& state, Dialogs& dialogs);
    CalendarEvents(const CalendarEvents&) = delete;
    CalendarEvents& operator=(const CalendarEvents&) = delete;

    // --- Fields ---
    std::array<Field, Count + 1> dateOn;      // Date1..Date8
    std::array<Field, Count + 1> dateOff;     // Date1Off..Date8Off
    std::array<CheckField, Count + 1> latch;  // Latch1..Latch8
    std::array<Field, Count + 1> dayStart;    // Day1..Day8, "hh:mm"
    std::array<Field, Count + 1> dayMinutes;  // DayS1..DayS8, the number text

    // The on-for minutes of daily event n: the box's number, 0 when its text
    // is not a whole number.
    int minutes(int n) const;
    // Sets a minutes box as its arrows or a load do: the value is held to
    // 0..1439.
    void setMinutes(int n, int value);
    // The amount the box's arrows add or subtract.
    int minutesStep(int n) const { return step_[idx(n)]; }

    // --- Start-up ---
    // Each on text := now (read afresh per field), each off text := its on
    // text, each start text := now "hh:mm". Runs the fields' change rules.
    void setDefaults();

    // --- Dates page ---
    void setDate(DateControl sender, int n = 0);                 // SetDate
    void datePicked(const QDate& date);                          // user changed DatePicker
    void timePicked(const QTime& time);                          // user changed TimePicker
    void dateChange();                                           // DateChange
    void minDate(Field& field);                                  // MinDate
    void btnNowClick();                                          // "Time Now" (both pages)
    void datesPageShown();                                       // page change to " Dates "

    // --- Daily Events page ---
    void setTime();                                              // SetTime (focus enters the page)
    void setDailyFlag(DailyControl sender, int n = 0);           // SetDailyFlag
    void dailyTimePicked(const QTime& time);                     // user changed DailyTime
    void timeChange();                                           // TimeChange
    void minTime(int n);                                         // MinTime (also focus leaving Day n)
    void incInc(int n, bool fromMinutesBox);                     // IncInc
    void dailyPageShown();                                       // page change to "Daily Events"

    // --- What the pages show ---
    int dateSelection() const { return dateSelection_; }
    // selection 1..8 = on field n, 11..18 = off field n - 10
    bool dateFieldHighlighted(int selection) const;
    bool startFieldHighlighted(int n) const { return startHighlight_[idx(n)]; }
    bool offFieldEnabled(int n) const { return offEnabled_[idx(n)]; }
    bool latchNoticeVisible() const { return latchNotice_; }
    QDate datePicker() const { return datePicker_; }
    QTime timePicker() const { return timePicker_; }
    QTime dailyTimePicker() const { return dailyTimePicker_; }
    // Runs after any change of the above (selection, highlights, notice,
    // enabled off fields, picker values, minutes steps). Watchers only show.
    void watch(std::function<void()> w) { watchers_.push_back(std::move(w)); }

    // --- Scan cycle ---
    // RefreshDateEvents, then RefreshDailyEvents. Throws ConversionError on a
    // text that does not read, after updating the flags before it.
    void refresh(ControllerState& state);
    // Off: refresh() does nothing (the benchmark's measure of the scan cycle
    // without the calendar).
    void setRefreshEnabled(bool on) { refreshEnabled_ = on; }

    // The bounds of the daily windows: event 71 must end by 1.0 day, the
    // others by 1.000694.
    static double midnightBound(int n) { return n == 1 ? 1.0 : 1.000694; }

private:
    static std::size_t idx(int n) { return static_cast<std::size_t>(n); }
    std::int64_t nowMs() const { return clock_.localMs(); }
    void notify();
    void setPickersToNow();
    void rebuildCache();
    [[noreturn]] void throwAt(int stage, int n) const;
    void refreshSlow(ControllerState& state, std::int64_t now);

    const Clock& clock_;
    ControllerState& state_;
    Dialogs& dialogs_;
    std::vector<std::function<void()>> watchers_;

    int dateSelection_ = 0;
    std::array<bool, Count + 1> onHighlight_{};
    std::array<bool, Count + 1> offHighlight_{};
    std::array<bool, Count + 1> startHighlight_{};
    std::array<bool, Count + 1> offEnabled_{};
    bool latchNotice_ = false;
    QDate datePicker_;
    QTime timePicker_;
    QTime dailyTimePicker_;
    std::array<int, Count + 1> step_{};
    std::array<bool, Count + 1> limiting_{};

    // The refresh works on the fields as read at their last change: moments
    // as local milliseconds, compared as integers. Any change of a calendar
    // field marks it stale.
    struct Cache {
        std::array<std::int64_t, Count + 1> on{};
        std::array<std::int64_t, Count + 1> off{};       // max when latched
        std::array<std::int64_t, Count + 1> start{};     // ms of day
        std::array<std::int64_t, Count + 1> end{};       // first ms of day past the window
        std::array<bool, Count + 1> onBad{}, offBad{}, startBad{};
        bool anyBad = false;
    };
    Cache cache_;
    bool stale_ = true;
    bool refreshEnabled_ = true;
};

// The key filter of the sixteen date fields and the Dates page's pickers:
// returns the character to keep, a null QChar to discard it. Every typed
// character is discarded.
inline QChar testKey(QChar) { return QChar(); }

} // namespace zendrell
