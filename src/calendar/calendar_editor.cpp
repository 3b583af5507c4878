#include "calendar_editor.h"

#include "date_time_text.h"
#include "base/number_text.h"
#include "event_schedule.h"

#include <algorithm>

namespace zendrell {

namespace {

constexpr std::int64_t MsPerDay = Clock::MsPerDay;

QDate dateOf(std::int64_t localMs)
{
    const std::int64_t days = (localMs - timeOfDayMs(localMs)) / MsPerDay;
    return QDate::fromJulianDay(days + Clock::UnixEpochJulianDay);
}

QTime timeOf(std::int64_t localMs)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(timeOfDayMs(localMs)));
}

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("hh:mm"));
}

} // namespace

CalendarEditor::CalendarEditor(const Clock& clock, CalendarFields& fields, Dialogs& dialogs,
                               std::function<void()> markChanged)
    : clock_(clock), fields_(fields), dialogs_(dialogs), markChanged_(std::move(markChanged))
{
    // The fields hold the start-up defaults from the outset, so a controller
    // built without the window's start-up (tools, tests) runs as after it.
    const std::int64_t now = nowMs();
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        fields_.dateOn[i].set(formatDateTime(now));
        fields_.dateOff[i].set(formatDateTime(now));
        fields_.dayStart[i].set(formatTimeOfDay(timeOfDayMs(now)));
        fields_.dayMinutes[i].set(QStringLiteral("1"));
    }
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        fields_.dateOn[i].onChange = [this, i] { keepDateCurrent(fields_.dateOn[i]); };
        fields_.dateOff[i].onChange = [this, i] { keepDateCurrent(fields_.dateOff[i]); };
        fields_.latch[i].onClick = [this, n] { selectDateField(DateControl::LatchBox, n); };
        fields_.dayStart[i].onChange = [this, n] { completeStartTime(n); };
        fields_.dayMinutes[i].onChange = [this, n] { adjustOnForMinutes(n, true); };
        step_[i] = n == 1 ? 1 : 5;
        offEnabled_[i] = true;
    }
    datePicker_ = dateOf(now);
    timePicker_ = timeOf(now);
    dailyTimePicker_ = timeOf(now);
}

void CalendarEditor::notify()
{
    watchers_.notify();
}

int CalendarEditor::minutes(int n) const
{
    return EventSchedule::minutesOf(fields_.dayMinutes[idx(n)]);
}

void CalendarEditor::setMinutes(int n, int value)
{
    fields_.dayMinutes[idx(n)].set(QString::number(std::clamp(value, 0, MaxMinutes)));
}

bool CalendarEditor::dateFieldHighlighted(int selection) const
{
    if (selection >= 1 && selection <= Count)
        return onHighlight_[idx(selection)];
    if (selection >= 11 && selection <= 10 + Count)
        return offHighlight_[idx(selection - 10)];
    return false;
}

void CalendarEditor::setDefaults()
{
    for (int n = 1; n <= Count; ++n)
        fields_.dateOn[idx(n)].set(formatDateTime(nowMs()));
    for (int n = 1; n <= Count; ++n)
        fields_.dateOff[idx(n)].set(fields_.dateOn[idx(n)].text());
    for (int n = 1; n <= Count; ++n)
        fields_.dayStart[idx(n)].set(formatTimeOfDay(timeOfDayMs(nowMs())));
}

// --- Dates page ---

void CalendarEditor::selectDateField(DateControl sender, int k)
{
    // A greyed off field (its latch box ticked) takes no click.
    if (sender == DateControl::OffField && k >= 1 && k <= Count && !offEnabled_[idx(k)])
        return;
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        if ((sender == DateControl::OnField || sender == DateControl::LatchBox) && k == n) {
            dateSelection_ = n;
            onHighlight_[i] = true;
            latchNotice_ = fields_.latch[i].checked();
            offEnabled_[i] = !fields_.latch[i].checked();
        } else {
            onHighlight_[i] = false;
        }
        if (sender == DateControl::OffField && k == n) {
            dateSelection_ = 10 + n;
            offHighlight_[i] = true;
        } else {
            offHighlight_[i] = false;
        }
    }
    // The pickers write only into a highlighted field: leaving the page,
    // which takes the highlight away, takes the selection with it.
    if (sender == DateControl::Page)
        dateSelection_ = 0;
    markChanged_();
    notify();
}

void CalendarEditor::datePicked(const QDate& date)
{
    datePicker_ = date;
    notify();
    writePickedMoment();
}

void CalendarEditor::timePicked(const QTime& time)
{
    timePicker_ = time;
    notify();
    writePickedMoment();
}

void CalendarEditor::writePickedMoment()
{
    try {
        QString text = datePicker_.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("    ") + hhmm(timePicker_);
        const auto picked = readDateTime(text);
        if (!picked)
            throw invalidDateTime(text);
        const std::int64_t now = nowMs();
        if (now > *picked) {
            text = formatDateTime(now);
            datePicker_ = dateOf(now);
            timePicker_ = timeOf(now);
            notify();
        }
        if (dateSelection_ >= 1 && dateSelection_ <= Count)
            fields_.dateOn[idx(dateSelection_)].set(text);
        else if (dateSelection_ >= 11 && dateSelection_ <= 10 + Count && offEnabled_[idx(dateSelection_ - 10)])
            fields_.dateOff[idx(dateSelection_ - 10)].set(text); // never into a greyed field
    } catch (const ConversionError& e) {
        dialogs_.showZendrellError(e.report());
    }
}

void CalendarEditor::keepDateCurrent(Field& field)
{
    // The write below is a change of the field and runs this again; the text
    // is then the current minute, which is no longer later than now, so the
    // nested run writes the same text and the chain ends.
    const std::int64_t now = nowMs();
    const auto moment = readDateTime(field.text());
    if (!moment || now > *moment)
        field.set(formatDateTime(now));
    markChanged_();
}

void CalendarEditor::setPickersToNow()
{
    const std::int64_t now = nowMs();
    datePicker_ = dateOf(now);
    timePicker_ = timeOf(now);
    dailyTimePicker_ = timeOf(now);
}

void CalendarEditor::showTimeNow()
{
    setPickersToNow();
    notify();
}

void CalendarEditor::datesPageEntered()
{
    const std::int64_t now = nowMs();
    datePicker_ = dateOf(now);
    timePicker_ = timeOf(now);
    dateSelection_ = 0;
    onHighlight_.fill(false); // no field selected, none highlighted
    offHighlight_.fill(false);
    notify();
}

// --- Daily Events page ---

void CalendarEditor::dailyPageFocused()
{
    dailyTimePicker_ = timeOf(nowMs());
    dateSelection_ = 1;
    notify();
}

void CalendarEditor::selectDailyEvent(DailyControl sender, int n)
{
    markChanged_();
    dateSelection_ = (sender == DailyControl::Other || n < 1 || n > Count) ? 1 : n;
    for (int k = 1; k <= Count; ++k)
        startHighlight_[idx(k)] = k == dateSelection_;
    notify();
}

void CalendarEditor::dailyPageEntered()
{
    dateSelection_ = 1;
    dailyTimePicker_ = timeOf(nowMs());
    selectDailyEvent(DailyControl::Other);
}

void CalendarEditor::dailyTimePicked(const QTime& time)
{
    dailyTimePicker_ = time;
    notify();
    writePickedStartTime();
}

void CalendarEditor::writePickedStartTime()
{
    if (dateSelection_ >= 1 && dateSelection_ <= Count)
        fields_.dayStart[idx(dateSelection_)].set(hhmm(dailyTimePicker_));
}

void CalendarEditor::completeStartTime(int n)
{
    adjustOnForMinutes(n, false);
    Field& start = fields_.dayStart[idx(n)];
    // The write is a change and runs this again, which then finds five
    // characters (or the same text) and ends.
    if (start.text().size() < 5)
        start.set(hhmm(dailyTimePicker_));
    markChanged_();
}

void CalendarEditor::adjustOnForMinutes(int n, bool fromMinutesBox)
{
    const auto i = idx(n);
    if (fromMinutesBox) {
        const int m = minutes(n);
        const int step = m > 599 ? 60 : m > 59 ? 10 : 1;
        if (step != step_[i]) {
            step_[i] = step;
            notify();
        }
    }
    // Each cut-back below is a change of the box that runs this again; that
    // nested run sets the step and leaves the next check to this loop, which
    // goes on one minute at a time until the window ends within the bound.
    if (limiting_[i])
        return;
    limiting_[i] = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{limiting_[i]};
    for (;;) {
        const auto start = readTimeOfDay(fields_.dayStart[i].text());
        if (!start)
            return; // an unreadable start text applies no limit, silently
        const int m = minutes(n);
        const double end = static_cast<double>(*start) / static_cast<double>(MsPerDay) + m * (1.0 / 1440.0);
        if (!(end > EventSchedule::midnightBound(n)))
            return;
        const QString before = fields_.dayMinutes[i].text();
        setMinutes(n, m - 1);
        if (fields_.dayMinutes[i].text() == before)
            return; // held at 0: no change, the chain ends
    }
}

} // namespace zendrell
