#include "event_schedule.h"

#include "base/number_text.h"
#include "date_time_text.h"

#include <algorithm>
#include <limits>

namespace zendrell {

namespace {

constexpr std::int64_t MsPerMinute = 60'000;
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

} // namespace

EventSchedule::EventSchedule(const Clock& clock, CalendarFields& f) : clock_(clock), fields_(f)
{
    const auto markStale = [this] {
        stale_ = true;
        quietUntil_ = quietFrom_;
        quietTicks_ = {};
    };
    for (int n = 1; n <= Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        f.dateOn[i].watch(markStale);
        f.dateOff[i].watch(markStale);
        f.latch[i].watch(markStale);
        f.dayStart[i].watch(markStale);
        f.dayMinutes[i].watch(markStale);
    }
}

int EventSchedule::minutesOf(const Field& box)
{
    return toInteger(box.text()).value_or(0);
}

void EventSchedule::clearFlags()
{
    dateFlags_.fill(false);
    dailyFlags_.fill(false);
    quietUntil_ = quietFrom_;
    quietTicks_ = {};
    traceFlags();
}

void EventSchedule::traceFlags()
{
    if (!trace_)
        return;
    for (int n = 1; n <= Count; ++n) {
        trace_->set(traceFirstSignal(TraceKind::DateEvent) + n - 1, dateFlags_[static_cast<std::size_t>(n)]);
        trace_->set(traceFirstSignal(TraceKind::DailyEvent) + n - 1, dailyFlags_[static_cast<std::size_t>(n)]);
    }
}

void EventSchedule::rebuildCache()
{
    Cache c;
    for (int n = 1; n <= Count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const auto on = readDateTime(fields_.dateOn[i].text());
        c.onBad[i] = !on;
        c.on[i] = on.value_or(Never);
        if (fields_.latch[i].checked()) {
            c.off[i] = Never;
        } else {
            const auto off = readDateTime(fields_.dateOff[i].text());
            c.offBad[i] = !off;
            c.off[i] = off.value_or(Never);
        }
        const auto start = readTimeOfDay(fields_.dayStart[i].text());
        c.startBad[i] = !start;
        if (start) {
            // The window includes its last millisecond, start + minutes, in
            // whole milliseconds: a sum of fractions of a day would round
            // below it for some windows (23:30 for 10 minutes) and end them a
            // millisecond early.
            c.start[i] = *start;
            c.end[i] = *start + minutesOf(fields_.dayMinutes[i]) * MsPerMinute + 1;
        } else {
            c.start[i] = Never;
            c.end[i] = Never;
        }
        c.anyBad = c.anyBad || c.onBad[i] || c.offBad[i] || c.startBad[i];
    }
    cache_ = c;
    stale_ = false;
}

void EventSchedule::throwAt(int stage, int n) const
{
    const auto i = static_cast<std::size_t>(n);
    switch (stage) {
    case 0:
        throw invalidDateTime(fields_.dateOn[i].text());
    case 1:
        throw invalidDateTime(fields_.dateOff[i].text());
    default:
        throw invalidTime(fields_.dayStart[i].text());
    }
}

// The same passes as refresh(), reading in the same order, for a cache that
// holds an unreadable text: the flags before it are updated, then it throws.
void EventSchedule::refreshSlow(std::int64_t now)
{
    for (std::size_t n = 1; n <= Count; ++n) {
        if (cache_.onBad[n])
            throwAt(0, static_cast<int>(n));
        if (now >= cache_.on[n])
            dateFlags_[n] = true;
    }
    for (std::size_t n = 1; n <= Count; ++n) {
        if (cache_.offBad[n])
            throwAt(1, static_cast<int>(n));
        if (now > cache_.off[n])
            dateFlags_[n] = false;
    }
    const std::int64_t t = timeOfDayMs(now);
    for (std::size_t n = 1; n <= Count; ++n) {
        if (cache_.startBad[n])
            throwAt(2, static_cast<int>(n));
        if (t >= cache_.start[n])
            dailyFlags_[n] = true;
    }
    for (std::size_t n = 1; n <= Count; ++n) {
        if (t >= cache_.end[n])
            dailyFlags_[n] = false;
    }
}

void EventSchedule::refresh()
{
    if (!refreshEnabled_)
        return;
    // A reading now would fall inside the quiet span and change nothing,
    // neither here nor in the clock: no reading is needed.
    if (quietTicks_.covers(Clock::ticks())) [[likely]]
        return;
    // One clock reading serves every comparison of the step.
    const std::int64_t now = clock_.localMs();
    if (now < quietUntil_ && now >= quietFrom_) [[likely]] {
        quietTicks_ = clock_.localMsBelow(quietUntil_);
        return;
    }
    refreshFull(now);
    // Readings from this one on only grow until the clock synchronises,
    // which the span ends before.
    if (quietFrom_ < quietUntil_)
        quietTicks_ = clock_.localMsBelow(quietUntil_);
    if (trace_) [[unlikely]]
        traceFlags();
}

void EventSchedule::refreshFull(std::int64_t now)
{
    quietUntil_ = quietFrom_;
    quietTicks_ = {};
    if (stale_)
        rebuildCache();
    if (cache_.anyBad) {
        refreshSlow(now);
        return;
    }
    for (std::size_t n = 1; n <= Count; ++n)
        dateFlags_[n] = (dateFlags_[n] || now >= cache_.on[n]) && !(now > cache_.off[n]);
    const std::int64_t t = timeOfDayMs(now);
    for (std::size_t n = 1; n <= Count; ++n)
        dailyFlags_[n] = (dailyFlags_[n] || t >= cache_.start[n]) && t < cache_.end[n];
    // Each flag is a function of itself and of comparisons with the clock
    // that give the same answer again: until one of those comparisons turns,
    // a refresh changes nothing.
    quietFrom_ = now;
    quietUntil_ = nextChange(now);
}

std::int64_t EventSchedule::nextChange(std::int64_t now) const
{
    const std::int64_t t = timeOfDayMs(now);
    const std::int64_t dayStart = now - t;
    // Midnight turns every time-of-day comparison.
    std::int64_t next = dayStart + Clock::MsPerDay;
    for (std::size_t n = 1; n <= Count; ++n) {
        if (cache_.on[n] > now) // "now >= on" turns at on
            next = std::min(next, cache_.on[n]);
        if (cache_.off[n] >= now && cache_.off[n] != Never) // "now > off" turns at off + 1
            next = std::min(next, cache_.off[n] + 1);
        if (cache_.start[n] > t && cache_.start[n] < Clock::MsPerDay)
            next = std::min(next, dayStart + cache_.start[n]);
        if (cache_.end[n] > t && cache_.end[n] < Clock::MsPerDay)
            next = std::min(next, dayStart + cache_.end[n]);
    }
    return next;
}

} // namespace zendrell
