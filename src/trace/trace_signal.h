#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace zendrell {

// What a traced signal is: each point whose value the controller keeps, and
// the counts of the four counters.
enum class TraceKind : std::uint8_t {
    Input,        // real inputs 1-5
    Output,       // real outputs 1-8
    Latch,        // 9-15
    TimerDone,    // 21-24, timed out
    CounterDone,  // 31-34, preset reached
    Count,        // 31-34, the count itself (an integer)
    CounterReset, // 41-44, as last driven
    Message,      // 51-55, as last driven
    DateEvent,    // 61-68
    DailyEvent,   // 71-78
    Sound,        // 91, as last driven
    Flasher,      // 99
};

struct TraceGroup {
    TraceKind kind;
    int firstPoint;
    int size;
    const char* prefix; // of the signal's name: "in" + 1 = "in1"
};

// The signals in the order a trace lists them; a signal's id is its place.
inline constexpr std::array<TraceGroup, 12> TraceGroups{{
    {TraceKind::Input, 1, 5, "in"},
    {TraceKind::Output, 1, 8, "out"},
    {TraceKind::Latch, 9, 7, "latch"},
    {TraceKind::TimerDone, 21, 4, "timer"},
    {TraceKind::CounterDone, 31, 4, "counter"},
    {TraceKind::Count, 31, 4, "count"},
    {TraceKind::CounterReset, 41, 4, "reset"},
    {TraceKind::Message, 51, 5, "message"},
    {TraceKind::DateEvent, 61, 8, "date"},
    {TraceKind::DailyEvent, 71, 8, "daily"},
    {TraceKind::Sound, 91, 1, "sound"},
    {TraceKind::Flasher, 99, 1, "flasher"},
}};

constexpr int traceSignalCount()
{
    int n = 0;
    for (const TraceGroup& g : TraceGroups)
        n += g.size;
    return n;
}

inline constexpr int TraceSignalCount = traceSignalCount();

// The id of the signal of a kind and point number (counts: the counter's
// point 31-34); -1 when the point is not in that kind's range.
constexpr int traceSignalId(TraceKind kind, int point)
{
    int first = 0;
    for (const TraceGroup& g : TraceGroups) {
        if (g.kind == kind)
            return point >= g.firstPoint && point < g.firstPoint + g.size ? first + point - g.firstPoint : -1;
        first += g.size;
    }
    return -1;
}

// The id of a kind's first signal: a constant where the kind is, so that a
// feed costs no search.
constexpr int traceFirstSignal(TraceKind kind)
{
    int first = 0;
    for (const TraceGroup& g : TraceGroups) {
        if (g.kind == kind)
            return first;
        first += g.size;
    }
    return -1;
}

// The signal whose value is what a rule drives on an output number 0-99 (the
// latches, the counter resets, the messages, the sound), -1 for the others:
// looked up at every drive while tracing.
inline constexpr std::array<std::int8_t, 100> DrivenTraceSignal = [] {
    std::array<std::int8_t, 100> table{};
    for (int n = 0; n < 100; ++n) {
        int id = -1;
        for (TraceKind kind : {TraceKind::Latch, TraceKind::CounterReset, TraceKind::Message, TraceKind::Sound})
            if (id < 0)
                id = traceSignalId(kind, n);
        table[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(id);
    }
    return table;
}();

struct TraceSignalInfo {
    TraceKind kind;
    int point;
    const char* prefix;
};

constexpr TraceSignalInfo traceSignalInfo(int id)
{
    for (const TraceGroup& g : TraceGroups) {
        if (id < g.size)
            return {g.kind, g.firstPoint + id, g.prefix};
        id -= g.size;
    }
    return {TraceKind::Input, 0, ""};
}

// An integer rather than one bit.
constexpr bool traceSignalIsCount(int id) { return traceSignalInfo(id).kind == TraceKind::Count; }

// The signal's name: its prefix and point number, then the label when there
// is one, lower case, every run of other characters than letters and digits
// one "_" ("in1_door_switch"). A name never holds a blank, which would end it
// in a trace file.
QString traceSignalName(int id, const QString& label = {});

} // namespace zendrell
