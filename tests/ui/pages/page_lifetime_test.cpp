// A calendar page that has gone is no longer told of the calendar's changes:
// its watchers end with it (the calendar and its fields outlive the pages).
#include "support/manual_clock.h"
#include "calendar/calendar_editor.h"
#include "support/fake_dialogs.h"
#include "ui/dialogs/time_help_box.h"
#include "ui/pages/daily_page.h"
#include "ui/pages/dates_page.h"

#include "ui/widgets/minutes_box.h"

#include <gtest/gtest.h>
#include <memory>

namespace zendrell::test {
namespace {

struct Calendar {
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0))};
    SetupModel state;
    FakeDialogs dialogs;
    CalendarEditor cal{clock, state.calendar, dialogs, [this] { state.programSaved = false; }};

    // Every change a page watches: a latch, the on-for minutes, the
    // selection, the pickers.
    void changeEverything()
    {
        state.calendar.latch[3].set(!state.calendar.latch[3].checked());
        state.calendar.dayMinutes[2].set(QStringLiteral("17"));
        cal.selectDateField(CalendarEditor::DateControl::OnField, 2);
        cal.selectDailyEvent(CalendarEditor::DailyControl::StartField, 3);
        cal.showTimeNow();
    }
};

TEST(CalendarPages, AreToldNothingOnceTheyHaveGone)
{
    Calendar c;
    ui::TimeHelpBox help;
    auto dates = std::make_unique<ui::DatesPage>(c.cal, help);
    auto daily = std::make_unique<ui::DailyPage>(c.cal);
    c.changeEverything();
    EXPECT_EQ(daily->minutesBox(2)->value(), 17);

    dates.reset();
    daily.reset();
    // With a page's watcher left behind, this runs into the page's freed
    // widgets (AddressSanitizer: heap-use-after-free).
    c.state.calendar.dayMinutes[2].set(QStringLiteral("18"));
    c.changeEverything();

    // A new page is told again.
    ui::DailyPage again(c.cal);
    c.state.calendar.dayMinutes[2].set(QStringLiteral("19"));
    EXPECT_EQ(again.minutesBox(2)->value(), 19);
}

} // namespace
} // namespace zendrell::test
