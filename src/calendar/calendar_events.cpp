#include "calendar_events.h"

#include "date_time_text.h"
#include "engine/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zendrell {

namespace {

constexpr std::int64_t MsPerDay = Clock::MsPerDay;
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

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

// The first millisecond of the day whose fraction of a day, ms / 86400000 in
// floating point, is greater than `end`: comparing the integer clock reading
// with it is the same as comparing the fractions.
std::int64_t firstMsPast(double end)
{
    const auto frac = [](std::int64_t ms) { return static_cast<double>(ms) / static_cast<double>(MsPerDay); };
    std::int64_t ms = static_cast<std::int64_t>(std::floor(end * static_cast<double>(MsPerDay)));
    while (ms > 0 && frac(ms) > end)
        --ms;
    while (frac(ms) <= end)
        ++ms;
    return ms;
}

} // namespace

CalendarEvents::CalendarEvents(const Clock& clock, ControllerState& state, Dialogs& dialogs)
    : clock_(clock), state_(state), dialogs_(dialogs)
{
    // The fields hold the start-up defaults from the outset, so a controller
    // built without the window's start-up (tools, tests) runs as after it.
    const std::int64_t now = nowMs();
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        dateOn[i].set(formatDateTime(now));
        dateOff[i].set(formatDateTime(now));
        dayStart[i].set(formatTimeOfDay(timeOfDayMs(now)));
        dayMinutes[i].set(QStringLiteral("1"));
    }
    const auto markStale = [this] { stale_ = true; };
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        dateOn[i].onChange = [this, i] { minDate(dateOn[i]); };
        dateOff[i].onChange = [this, i] { minDate(dateOff[i]); };
        latch[i].onClick = [this, n] { setDate(DateControl::LatchBox, n); };
        dayStart[i].onChange = [this, n] { minTime(n); };
        dayMinutes[i].onChange = [this, n] { incInc(n, true); };
        dateOn[i].watch(markStale);
        dateOff[i].watch(markStale);
        latch[i].watch(markStale);
        dayStart[i].watch(markStale);
        dayMinutes[i].watch(markStale);
        step_[i] = n == 1 ? 1 : 5;
        offEnabled_[i] = true;
    }
    datePicker_ = dateOf(now);
    timePicker_ = timeOf(now);
    dailyTimePicker_ = timeOf(now);
}

void CalendarEvents::notify()
{
    for (const auto& w : watchers_)
        w();
}

int CalendarEvents::minutes(int n) const
{
    return toInteger(dayMinutes[idx(n)].text()).value_or(0);
}

void CalendarEvents::setMinutes(int n, int value)
{
    dayMinutes[idx(n)].set(QString::number(std::clamp(value, 0, MaxMinutes)));
}

bool CalendarEvents::dateFieldHighlighted(int selection) const
{
    if (selection >= 1 && selection <= Count)
        return onHighlight_[idx(selection)];
    if (selection >= 11 && selection <= 10 + Count)
        return offHighlight_[idx(selection - 10)];
    return false;
}

void CalendarEvents::setDefaults()
{
    for (int n = 1; n <= Count; ++n)
        dateOn[idx(n)].set(formatDateTime(nowMs()));
    for (int n = 1; n <= Count; ++n)
        dateOff[idx(n)].set(dateOn[idx(n)].text());
    for (int n = 1; n <= Count; ++n)
        dayStart[idx(n)].set(formatTimeOfDay(timeOfDayMs(nowMs())));
}

// --- Dates page ---

void CalendarEvents::setDate(DateControl sender, int k)
{
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        if ((sender == DateControl::OnField || sender == DateControl::LatchBox) && k == n) {
            dateSelection_ = n;
            onHighlight_[i] = true;
            latchNotice_ = latch[i].checked();
            offEnabled_[i] = !latch[i].checked();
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
    state_.programSaved = false;
    notify();
}

void CalendarEvents::datePicked(const QDate& date)
{
    datePicker_ = date;
    notify();
    dateChange();
}

void CalendarEvents::timePicked(const QTime& time)
{
    timePicker_ = time;
    notify();
    dateChange();
}

void CalendarEvents::dateChange()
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
            dateOn[idx(dateSelection_)].set(text);
        else if (dateSelection_ >= 11 && dateSelection_ <= 10 + Count)
            dateOff[idx(dateSelection_ - 10)].set(text);
    } catch (const ConversionError& e) {
        dialogs_.showZendrellError(e.report());
    }
}

void CalendarEvents::minDate(Field& field)
{
    // The write below is a change of the field and runs this again; the text
    // is then the current minute, which is no longer later than now, so the
    // nested run writes the same text and the chain ends.
    const std::int64_t now = nowMs();
    const auto moment = readDateTime(field.text());
    if (!moment || now > *moment)
        field.set(formatDateTime(now));
    state_.programSaved = false;
}

void CalendarEvents::setPickersToNow()
{
    const std::int64_t now = nowMs();
    datePicker_ = dateOf(now);
    timePicker_ = timeOf(now);
    dailyTimePicker_ = timeOf(now);
}

void CalendarEvents::btnNowClick()
{
    setPickersToNow();
    notify();
}

void CalendarEvents::datesPageShown()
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

void CalendarEvents::setTime()
{
    dailyTimePicker_ = timeOf(nowMs());
    dateSelection_ = 1;
    notify();
}

void CalendarEvents::setDailyFlag(DailyControl sender, int n)
{
    state_.programSaved = false;
    dateSelection_ = (sender == DailyControl::Other || n < 1 || n > Count) ? 1 : n;
    for (int k = 1; k <= Count; ++k)
        startHighlight_[idx(k)] = k == dateSelection_;
    notify();
}

void CalendarEvents::dailyPageShown()
{
    dateSelection_ = 1;
    dailyTimePicker_ = timeOf(nowMs());
    setDailyFlag(DailyControl::Other);
}

void CalendarEvents::dailyTimePicked(const QTime& time)
{
    dailyTimePicker_ = time;
    notify();
    timeChange();
}

void CalendarEvents::timeChange()
{
    if (dateSelection_ >= 1 && dateSelection_ <= Count)
        dayStart[idx(dateSelection_)].set(hhmm(dailyTimePicker_));
}

void CalendarEvents::minTime(int n)
{
    incInc(n, false);
    Field& start = dayStart[idx(n)];
    // The write is a change and runs this again, which then finds five
    // characters (or the same text) and ends.
    if (start.text().size() < 5)
        start.set(hhmm(dailyTimePicker_));
    state_.programSaved = false;
}

void CalendarEvents::incInc(int n, bool fromMinutesBox)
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
        const auto start = readTimeOfDay(dayStart[i].text());
        if (!start)
            return; // an unreadable start text applies no limit, silently
        const int m = minutes(n);
        const double end = static_cast<double>(*start) / static_cast<double>(MsPerDay) + m * (1.0 / 1440.0);
        if (!(end > midnightBound(n)))
            return;
        const QString before = dayMinutes[i].text();
        setMinutes(n, m - 1);
        if (dayMinutes[i].text() == before)
            return; // held at 0: no change, the chain ends
    }
}

// --- Scan cycle ---

void CalendarEvents::rebuildCache()
{
    Cache c;
    for (int n = 1; n <= Count; ++n) {
        const auto i = idx(n);
        const auto on = readDateTime(dateOn[i].text());
        c.onBad[i] = !on;
        c.on[i] = on.value_or(Never);
        if (latch[i].checked()) {
            c.off[i] = Never;
        } else {
            const auto off = readDateTime(dateOff[i].text());
            c.offBad[i] = !off;
            c.off[i] = off.value_or(Never);
        }
        const auto start = readTimeOfDay(dayStart[i].text());
        c.startBad[i] = !start;
        if (start) {
            c.start[i] = *start;
            c.end[i] = firstMsPast(static_cast<double>(*start) / static_cast<double>(MsPerDay) + minutes(n) * (1.0 / 1440.0));
        } else {
            c.start[i] = Never;
            c.end[i] = Never;
        }
        c.anyBad = c.anyBad || c.onBad[i] || c.offBad[i] || c.startBad[i];
    }
    cache_ = c;
    stale_ = false;
}

void CalendarEvents::throwAt(int stage, int n) const
{
    const auto i = idx(n);
    switch (stage) {
    case 0:
        throw invalidDateTime(dateOn[i].text());
    case 1:
        throw invalidDateTime(dateOff[i].text());
    default:
        throw invalidTime(dayStart[i].text());
    }
}

// The same passes as refresh(), reading in the same order, for a cache that
// holds an unreadable text: the flags before it are updated, then it throws.
void CalendarEvents::refreshSlow(ControllerState& state, std::int64_t now)
{
    for (int n = 1; n <= Count; ++n) {
        if (cache_.onBad[idx(n)])
            throwAt(0, n);
        if (now >= cache_.on[idx(n)])
            state.dateEventFlags[idx(60 + n)] = true;
    }
    for (int n = 1; n <= Count; ++n) {
        if (cache_.offBad[idx(n)])
            throwAt(1, n);
        if (now > cache_.off[idx(n)])
            state.dateEventFlags[idx(60 + n)] = false;
    }
    const std::int64_t t = timeOfDayMs(now);
    for (int n = 1; n <= Count; ++n) {
        if (cache_.startBad[idx(n)])
            throwAt(2, n);
        if (t >= cache_.start[idx(n)])
            state.dailyEventFlags[idx(70 + n)] = true;
    }
    for (int n = 1; n <= Count; ++n) {
        if (t >= cache_.end[idx(n)])
            state.dailyEventFlags[idx(70 + n)] = false;
    }
}

void CalendarEvents::refresh(ControllerState& state)
{
    if (!refreshEnabled_)
        return;
    if (stale_)
        rebuildCache();
    // One clock reading serves every comparison of the step.
    const std::int64_t now = nowMs();
    if (cache_.anyBad) {
        refreshSlow(state, now);
        return;
    }
    bool* date = &state.dateEventFlags[61];
    for (std::size_t k = 0; k < Count; ++k)
        date[k] = (date[k] || now >= cache_.on[k + 1]) && !(now > cache_.off[k + 1]);
    const std::int64_t t = timeOfDayMs(now);
    bool* daily = &state.dailyEventFlags[71];
    for (std::size_t k = 0; k < Count; ++k)
        daily[k] = (daily[k] || t >= cache_.start[k + 1]) && t < cache_.end[k + 1];
}

} // namespace zendrell
