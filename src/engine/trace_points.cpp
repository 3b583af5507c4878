/*
 * Chooses and names the signals of a trace. At compile time it checks that the trace's groups
 * agree with the engine's point map, since the two tables are kept apart. At run time
 * defaultTraceSignals() marks signals in a table of flags indexed by signal id, first the real
 * inputs and outputs, then the points named in the code's rules, and reads the table back in id
 * order. namedTraceSignals() then joins such ids with their labels from the setup fields.
 */
#include "trace_points.h"

#include "point_map.h"
#include "program_code.h"

#include <algorithm>
#include <array>

namespace zendrell {

namespace {

// The trace's groups of signals (trace/, below the engine, so that the
// calendar can feed it) follow the point map: each kind covers its range.
constexpr bool traceGroupCovers(TraceKind kind, const PointRange& range)
{
    // The first group of the kind decides, by first point and size. A kind without a group yields
    // false, so the assertions below also stop the build when a group is absent.
    for (const TraceGroup& g : TraceGroups) {
        if (g.kind == kind)
            return g.firstPoint == range.first && g.size == pointCount(range);
    }
    return false;
}
static_assert(traceGroupCovers(TraceKind::Input, points::RealIo));
static_assert(traceGroupCovers(TraceKind::Output, points::OutputByte));
static_assert(traceGroupCovers(TraceKind::Latch, points::Latches));
static_assert(traceGroupCovers(TraceKind::TimerDone, points::Timers));
static_assert(traceGroupCovers(TraceKind::CounterDone, points::Counters));
static_assert(traceGroupCovers(TraceKind::Count, points::Counters));
static_assert(traceGroupCovers(TraceKind::CounterReset, points::CounterResets));
static_assert(traceGroupCovers(TraceKind::Message, points::Messages));
static_assert(traceGroupCovers(TraceKind::DateEvent, points::DateEvents));
static_assert(traceGroupCovers(TraceKind::DailyEvent, points::DailyEvents));
static_assert(traceGroupCovers(TraceKind::Sound, points::SoundPoint));
static_assert(traceGroupCovers(TraceKind::Flasher, points::FlasherPoint));
// A reset shows its counter: they are as many, a fixed distance apart.
constexpr int ResetToCounter = points::CounterResets.first - points::Counters.first;
// With equal sizes, subtracting ResetToCounter takes each reset point to a counter point, and no
// other point into the counters' range.
static_assert(pointCount(points::CounterResets) == pointCount(points::Counters));

} // namespace

std::vector<int> defaultTraceSignals(const QString& code)
{
    std::array<bool, TraceSignalCount> shown{};
    // A point outside the kind's range has a negative id and is passed over. The loop below relies
    // on this: it offers each number to the kinds in turn without testing ranges itself.
    auto show = [&](TraceKind kind, int point) {
        if (const int id = traceSignalId(kind, point); id >= 0)
            shown[static_cast<std::size_t>(id)] = true;
    };
    for (int n = points::RealIo.first; n <= points::RealIo.last; ++n)
        show(TraceKind::Input, n);
    for (int n = points::OutputByte.first; n <= points::OutputByte.last; ++n)
        show(TraceKind::Output, n);
    // The code is lowered first, so the line and token tests see one letter case.
    for (const QString& line : codeLines(lowerAscii(code))) {
        if (lineKind(line) != LineKind::Rule)
            continue;
        for (const Token& t : splitRule(line, [] {}).tokens) {
            // A token whose text does not convert has no usable number to look up.
            if (!t.converts)
                continue;
            const int n = t.number;
            show(TraceKind::Latch, n);
            show(TraceKind::TimerDone, n);
            show(TraceKind::CounterDone, n);
            show(TraceKind::Count, n);
            show(TraceKind::CounterDone, n - ResetToCounter); // a reset 41-44 shows its counter
            show(TraceKind::Count, n - ResetToCounter);
            show(TraceKind::CounterReset, n);
            show(TraceKind::Message, n);
            show(TraceKind::DateEvent, n);
            show(TraceKind::DailyEvent, n);
            show(TraceKind::Sound, n);
            show(TraceKind::Flasher, n);
        }
    }
    std::vector<int> ids;
    // Walking the flags by id gives trace order whatever the order in the code, and lists a point
    // once even if several rules name it.
    for (int id = 0; id < TraceSignalCount; ++id) {
        if (shown[static_cast<std::size_t>(id)])
            ids.push_back(id);
    }
    return ids;
}

QString traceSignalLabel(const SetupFields& fields, int id)
{
    // The point number itself indexes the label fields, without an offset.
    const TraceSignalInfo info = traceSignalInfo(id);
    if (info.kind == TraceKind::Input)
        return fields.inputLabels[static_cast<std::size_t>(info.point)].text();
    if (info.kind == TraceKind::Output)
        return fields.outputLabels[static_cast<std::size_t>(info.point)].text();
    return {};
}

// Keeps the order of `ids`, with one entry for each; a signal without a label is passed on with an
// empty one.
std::vector<VcdSignal> namedTraceSignals(const SetupFields& fields, const std::vector<int>& ids)
{
    std::vector<VcdSignal> named;
    named.reserve(ids.size());
    for (int id : ids)
        named.push_back({id, traceSignalName(id, traceSignalLabel(fields, id))});
    return named;
}

} // namespace zendrell
