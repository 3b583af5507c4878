#include "trace_points.h"

#include "program_code.h"

#include <algorithm>
#include <array>

namespace zendrell {

std::vector<int> defaultTraceSignals(const QString& code)
{
    std::array<bool, TraceSignalCount> shown{};
    auto show = [&](TraceKind kind, int point) {
        if (const int id = traceSignalId(kind, point); id >= 0)
            shown[static_cast<std::size_t>(id)] = true;
    };
    for (int n = 1; n <= 5; ++n)
        show(TraceKind::Input, n);
    for (int n = 1; n <= 8; ++n)
        show(TraceKind::Output, n);
    for (const QString& line : codeLines(lowerAscii(code))) {
        if (lineKind(line) != LineKind::Rule)
            continue;
        for (const Token& t : splitRule(line, [] { return true; }).tokens) {
            if (!t.converts)
                continue;
            const int n = t.number;
            show(TraceKind::Latch, n);
            show(TraceKind::TimerDone, n);
            show(TraceKind::CounterDone, n);
            show(TraceKind::Count, n);
            show(TraceKind::CounterDone, n - 10); // a reset 41-44 shows its counter
            show(TraceKind::Count, n - 10);
            show(TraceKind::CounterReset, n);
            show(TraceKind::Message, n);
            show(TraceKind::DateEvent, n);
            show(TraceKind::DailyEvent, n);
            show(TraceKind::Sound, n);
            show(TraceKind::Flasher, n);
        }
    }
    std::vector<int> ids;
    for (int id = 0; id < TraceSignalCount; ++id) {
        if (shown[static_cast<std::size_t>(id)])
            ids.push_back(id);
    }
    return ids;
}

QString traceSignalLabel(const SetupFields& fields, int id)
{
    const TraceSignalInfo info = traceSignalInfo(id);
    if (info.kind == TraceKind::Input)
        return fields.inputLabels[static_cast<std::size_t>(info.point)].text();
    if (info.kind == TraceKind::Output)
        return fields.outputLabels[static_cast<std::size_t>(info.point)].text();
    return {};
}

std::vector<VcdSignal> namedTraceSignals(const SetupFields& fields, const std::vector<int>& ids)
{
    std::vector<VcdSignal> named;
    named.reserve(ids.size());
    for (int id : ids)
        named.push_back({id, traceSignalName(id, traceSignalLabel(fields, id))});
    return named;
}

} // namespace zendrell
