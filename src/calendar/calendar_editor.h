#pragma once

#include "host/clock.h"
#include "host/dialogs.h"
#include "setup/setup_model.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <vector>

namespace zendrell {

// The editing side of the date-and-time events (inputs 61-68) and the daily
// events (inputs 71-78): the change rules of their fields and what the Dates
// and Daily Events pages show and do (the selected field and its highlight,
// the pickers, the minutes boxes' steps). The flags the scan reads are the
// EventSchedule's. Arrays are indexed 1-8 by event (index 0 unused).
class CalendarEditor {
public:
    static constexpr int Count = CalendarFields::Count;
    static constexpr int MaxMinutes = 1439;
    // The colour text of the selected field and of the three pickers.
    static constexpr const char* SelectionColour = "$00FDF9C6";

    // Which control a click on the Dates page came from.
    enum class DateControl { OnField, OffField, LatchBox, Page };
    // Which control a click on the Daily Events page came from; Other stands
    // for the page or the main window.
    enum class DailyControl { StartField, MinutesBox, Other };

    // Puts the start-up defaults into the fields, then takes charge of their
    // change rules; `markChanged` runs where an edit counts as a change of
    // the program.
    CalendarEditor(const Clock& clock, CalendarFields& fields, Dialogs& dialogs, std::function<void()> markChanged);
    CalendarEditor(const CalendarEditor&) = delete;
    CalendarEditor& operator=(const CalendarEditor&) = delete;

    CalendarFields& fields() { return fields_; }
    const CalendarFields& fields() const { return fields_; }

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
    // A click in an on or off field, a latch box or the page: selects the
    // field the pickers write to and highlights it.
    void selectDateField(DateControl sender, int n = 0);
    void datePicked(const QDate& date);
    void timePicked(const QTime& time);
    // Writes the pickers' moment (or now, when it is past) into the selected field.
    void writePickedMoment();
    // The rule of every on and off field: a past or unreadable moment
    // becomes the current minute.
    void keepDateCurrent(Field& field);
    // "Time Now" (both pages): the pickers show the current moment.
    void showTimeNow();
    void datesPageEntered();

    // --- Daily Events page ---
    // The focus entered the page: the daily picker shows now, event 71 is selected.
    void dailyPageFocused();
    // A click in a start field, a minutes box, the page or the window.
    void selectDailyEvent(DailyControl sender, int n = 0);
    void dailyTimePicked(const QTime& time);
    // Writes the daily picker's time into the selected start field.
    void writePickedStartTime();
    // The rule of start field n (and the focus leaving it): an incomplete
    // time takes the picker's, and the window is kept before midnight.
    void completeStartTime(int n);
    // The rule of minutes box n: its arrows' step follows the value, and the
    // minutes are cut back until the window ends by midnight.
    void adjustOnForMinutes(int n, bool fromMinutesBox);
    void dailyPageEntered();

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

private:
    static std::size_t idx(int n) { return static_cast<std::size_t>(n); }
    std::int64_t nowMs() const { return clock_.localMs(); }
    void notify();
    void setPickersToNow();

    const Clock& clock_;
    CalendarFields& fields_;
    Dialogs& dialogs_;
    std::function<void()> markChanged_;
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
};

// The key filter of the sixteen date fields and the Dates page's pickers:
// returns the character to keep, a null QChar to discard it. Every typed
// character is discarded: the pickers are the way to set a moment.
inline QChar dateFieldKeyFilter(QChar) { return QChar(); }

} // namespace zendrell
