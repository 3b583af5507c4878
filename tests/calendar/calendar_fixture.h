#pragma once

#include "calendar/calendar_editor.h"
#include "calendar/event_schedule.h"
#include "calendar/date_time_text.h"
#include "support/fake_dialogs.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace zendrell::test {

// A calendar on a manual clock that starts at 01/06/2026 12:00:00.000.
class CalendarTest : public ::testing::Test {
protected:
    static QDateTime moment(int d, int h, int mi, int s = 0, int ms = 0) { return QDateTime(QDate(2026, 6, d), QTime(h, mi, s, ms)); }

    void at(int d, int h, int mi, int s = 0, int ms = 0) { clock.setNow(moment(d, h, mi, s, ms)); }
    bool date(int n) const { return schedule.dateFlag(n); }
    bool daily(int n) const { return schedule.dailyFlag(n); }
    Field& on(int n) { return fields.dateOn[static_cast<std::size_t>(n)]; }
    Field& off(int n) { return fields.dateOff[static_cast<std::size_t>(n)]; }
    CheckField& latch(int n) { return fields.latch[static_cast<std::size_t>(n)]; }
    Field& start(int n) { return fields.dayStart[static_cast<std::size_t>(n)]; }
    Field& mins(int n) { return fields.dayMinutes[static_cast<std::size_t>(n)]; }
    // Puts a text in a field past its change rule, as only a text that does
    // not read back could get there.
    static void force(Field& f, const QString& text)
    {
        auto rule = std::move(f.onChange);
        f.onChange = nullptr;
        f.set(text);
        f.onChange = std::move(rule);
    }

    ManualClock clock{moment(1, 12, 0)};
    bool programSaved = true;
    CalendarFields fields;
    FakeDialogs dialogs;
    EventSchedule schedule{clock, fields};
    CalendarEditor cal{clock, fields, dialogs, [this] { programSaved = false; }};
};

} // namespace zendrell::test
