#pragma once

#include "host/clock.h"
#include "trace/trace_recorder.h"
#include "setup/setup_model.h"

#include <array>
#include <cstdint>
#include <optional>

namespace zendrell {

// The on/off state of the date-and-time events (inputs 61-68) and the daily
// events (inputs 71-78), brought up to date from the clock at every
// evaluation step of the scan. It reads the calendar fields and owns the
// sixteen flags.
//
// Between two moments at which some flag could change, every refresh gives
// the flags they already have: after a full refresh the schedule keeps the
// span of clock readings [from, until) in which none can change, and a
// refresh inside it is one clock reading and one comparison, or, where the
// clock can tell how long its readings stay inside (Clock::localMsBelow),
// one reading of the tick counter. A reading before it (the clock set back),
// a field edit or cleared flags end it.
class EventSchedule {
public:
    static constexpr int Count = CalendarFields::Count;

    // Watches the fields, to read them again after a change.
    EventSchedule(const Clock& clock, CalendarFields& fields);
    EventSchedule(const EventSchedule&) = delete;
    EventSchedule& operator=(const EventSchedule&) = delete;

    // Input 60 + n / 70 + n, n = 1..8.
    bool dateFlag(int n) const { return dateFlags_[static_cast<std::size_t>(n)]; }
    bool dailyFlag(int n) const { return dailyFlags_[static_cast<std::size_t>(n)]; }
    // Every flag off: the start of a run.
    void clearFlags();

    // The date events, then the daily events. Throws ConversionError on a
    // text that does not read, after updating the flags before it.
    void refresh();
    // A refresh at tick count `ticks` (Clock::ticks()) would change nothing
    // and read no clock: the quiet span covers it, or refreshing is off.
    bool quietAt(std::uint64_t ticks) const { return !refreshEnabled_ || quietTicks_.covers(ticks); }
    // The first clock reading (local milliseconds, as Clock::localMs) at
    // which a refresh could change a flag, as the last full refresh found it;
    // nothing when the clock reads outside that span now (before a refresh,
    // after an edit or a clock set back, with a text that does not read).
    // Simulated time may jump to it.
    std::optional<std::int64_t> nextPossibleChange() const
    {
        const std::int64_t now = clock_.localMs();
        if (now >= quietFrom_ && now < quietUntil_)
            return quietUntil_;
        return std::nullopt;
    }
    // Off: refresh() does nothing (the benchmark's measure of the scan cycle
    // without the calendar).
    void setRefreshEnabled(bool on) { refreshEnabled_ = on; }
    // Where the flags' changes go; none records nothing.
    void setTrace(TraceRecorder* trace)
    {
        trace_ = trace;
        traceFlags();
    }

    // The bounds of the daily windows, as fractions of a day: event 71 must
    // end by 1.0, the others by 1.000694.
    static double midnightBound(int n) { return n == 1 ? 1.0 : 1.000694; }
    // The on-for minutes of a daily event's box: 0 when its text is not a
    // whole number.
    static int minutesOf(const Field& box);

private:
    void rebuildCache();
    [[noreturn]] void throwAt(int stage, int n) const;
    void refreshSlow(std::int64_t now);
    void refreshFull(std::int64_t now);
    // The first reading after `now` at which a flag could change.
    std::int64_t nextChange(std::int64_t now) const;
    void traceFlags();

    const Clock& clock_;
    const CalendarFields& fields_;
    // Index 1-8 (0 unused); the refresh loops run over 1-8 as one block.
    std::array<bool, Count + 1> dateFlags_{};
    std::array<bool, Count + 1> dailyFlags_{};

    // The refresh works on the fields as read at their last change: moments
    // as local milliseconds, compared as integers. Any change of a calendar
    // field marks it stale.
    struct Cache {
        std::array<std::int64_t, Count + 1> on{};
        std::array<std::int64_t, Count + 1> off{};   // max when latched
        std::array<std::int64_t, Count + 1> start{}; // ms of day
        std::array<std::int64_t, Count + 1> end{};   // first ms of day past the window
        std::array<bool, Count + 1> onBad{}, offBad{}, startBad{};
        bool anyBad = false;
    };
    Cache cache_;
    bool stale_ = true;
    bool refreshEnabled_ = true;
    TraceRecorder* trace_ = nullptr;
    // The flags hold for every reading in [quietFrom_, quietUntil_); empty
    // until the first full refresh.
    std::int64_t quietFrom_ = 0;
    std::int64_t quietUntil_ = 0;
    // Ticks in which a clock reading would stay inside that span, taken
    // after a reading inside it (Clock::localMsBelow): a refresh then reads
    // the tick counter only.
    TickSpan quietTicks_;
};

} // namespace zendrell
