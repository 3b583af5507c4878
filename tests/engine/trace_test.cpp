// The controller feeds the trace where the points change.
#include "engine/trace_points.h"
#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// Runs rule programs on the test rig and compares what the trace recorded with exact lists of
// signal, value and millisecond. A run moves the manual clock one millisecond a scan and changes
// the inputs at chosen scans, so expected times follow from scan numbers, timer presets and the
// flash interval. The recorded changes become edges, which the tests filter by signal before
// comparing. The last test needs no run: it checks which signals a code text selects by default.
struct Edge {
    int signal;
    std::int32_t value;
    std::int64_t ms; // from the trace's time zero
    bool operator==(const Edge&) const = default;
};

// googletest prints a failed comparison through this operator, so an input edge reads in1=1@11
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Edge& e)
{
    return os << traceSignalName(e.signal).toStdString() << '=' << e.value << '@' << e.ms;
}

int id(TraceKind kind, int point) { return traceSignalId(kind, point); }

// One whole scan per millisecond of the manual clock; the real inputs change
// at the start of chosen scans.
struct TracedRun {
    Rig rig;
    TraceRecorder trace{rig.clock, 4096};
    std::map<std::uint64_t, std::vector<int>> inputsAtScan;

    std::vector<Edge> run(const QString& code, std::uint64_t lastScan)
    {
        rig.controller.setTrace(&trace);
        // A value the count does not reach, so the first yield, with no scan completed yet,
        // already counts as a new scan.
        std::uint64_t scans = ~std::uint64_t{0};
        rig.onYield = [&](long) {
            // A scan yields several times. Only the first yield after the count has changed goes
            // on, which keeps the clock at one millisecond a scan.
            if (rig.controller.completedScans() == scans)
                return;
            scans = rig.controller.completedScans();
            rig.clock.advance(1);
            // Due timers fire before the inputs change and the rules are evaluated, so a flash
            // tick due at 40 ms is seen by the scan of that same millisecond.
            rig.timers.fireDue();
            if (auto it = inputsAtScan.find(scans); it != inputsAtScan.end())
                rig.setInputs(it->second);
            if (scans == lastScan)
                rig.controller.stop();
        };
        rig.setInputs({});
        rig.setup.code.set(code);
        rig.controller.run();
        std::vector<Edge> edges;
        for (std::uint64_t s = trace.begin(); s < trace.end(); ++s) {
            const TraceChange& c = trace.at(s);
            edges.push_back({c.signal, c.value, (c.timeNs - trace.originNs()) / 1'000'000});
        }
        return edges;
    }
};

// Keeps the order of recording, not that of the ids, so an expected list also fixes the order of
// changes within one millisecond.
std::vector<Edge> only(const std::vector<Edge>& edges, std::initializer_list<int> signalIds)
{
    std::vector<Edge> out;
    for (const Edge& e : edges)
        if (std::find(signalIds.begin(), signalIds.end(), e.signal) != signalIds.end())
            out.push_back(e);
    return out;
}

} // namespace

TEST(Trace, RecordsEachPointFamilyWhereItChanges)
{
    TracedRun t;
    t.rig.setup.timerPresets[1].set(QStringLiteral("50"));
    t.rig.setup.counterPresets[1].set(QStringLiteral("2"));
    t.rig.setup.flash.set(QStringLiteral("40"));
    t.inputsAtScan = {{10, {1}}, {20, {}}, {30, {1}}, {40, {}}, {100, {2}}, {101, {}}};
    const std::vector<Edge> edges = t.run(QStringLiteral("input 1 out 9\n"
                                                         "input 9 out 21\n"
                                                         "input 21 out 4\n"
                                                         "input 1 out 31\n"
                                                         "input 2 out 41\n"
                                                         "input 99 out 51\n"),
                                          200);
    const int in1 = id(TraceKind::Input, 1), latch9 = id(TraceKind::Latch, 9), timer21 = id(TraceKind::TimerDone, 21),
              out4 = id(TraceKind::Output, 4), count31 = id(TraceKind::Count, 31),
              done31 = id(TraceKind::CounterDone, 31), reset41 = id(TraceKind::CounterReset, 41),
              flasher = id(TraceKind::Flasher, 99), message51 = id(TraceKind::Message, 51);
    // Scan n runs at millisecond n + 1 (the first at 1, after its start).
    EXPECT_EQ(only(edges, {in1, latch9}),
              (std::vector<Edge>{{in1, 1, 11}, {latch9, 1, 11}, {in1, 0, 21}, {latch9, 0, 21},
                                 {in1, 1, 31}, {latch9, 1, 31}, {in1, 0, 41}, {latch9, 0, 41}}));
    // Ten milliseconds on are too short for the 50 ms timer; nothing is done.
    EXPECT_EQ(only(edges, {timer21, out4}), std::vector<Edge>{});
    // Input 1 rises at 11 and 31 ms, taking the count to 1 and then to 2, the preset, so the
    // counter is done at 31. Input 2, on for scan 100 alone, resets it at 101.
    EXPECT_EQ(only(edges, {count31, done31, reset41}),
              (std::vector<Edge>{{count31, 1, 11}, {count31, 2, 31}, {done31, 1, 31},
                                 {reset41, 1, 101}, {count31, 0, 101}, {done31, 0, 101}, {reset41, 0, 102}}));
    // The flasher turns at its ticks, and the message output follows it.
    const std::vector<Edge> flashes = only(edges, {flasher, message51});
    // Ends the test if it fails, because the lookups below would read past the end of a shorter
    // list.
    ASSERT_GE(flashes.size(), 6u);
    EXPECT_EQ(flashes[0], (Edge{flasher, 1, 40}));
    EXPECT_EQ(flashes[1], (Edge{message51, 1, 40}));
    EXPECT_EQ(flashes[2], (Edge{flasher, 0, 80}));
}

TEST(Trace, TimersOutputsAndTheClearOfARun)
{
    TracedRun t;
    t.rig.setup.timerPresets[1].set(QStringLiteral("5"));
    t.inputsAtScan = {{3, {1}}, {30, {}}};
    const std::vector<Edge> edges = t.run(QStringLiteral("input 1 out 21\ninput 21 out 4\n"), 40);
    const int timer21 = id(TraceKind::TimerDone, 21), out4 = id(TraceKind::Output, 4);
    // The timer started at 4 ms is due at 9 ms; output 4 follows in that scan.
    EXPECT_EQ(only(edges, {timer21, out4}),
              (std::vector<Edge>{{timer21, 1, 9}, {out4, 1, 9}, {timer21, 0, 31}, {out4, 0, 31}}));
    // The trace goes on over a new run: its clear drives the outputs off.
    t.rig.setInputs({1});
    t.rig.setup.outputByte = 0;
    // 0x80 sets bit 7 alone, which is output 8.
    t.rig.controller.showAndCommitOutputs(0x80);
    EXPECT_EQ(t.trace.value(id(TraceKind::Output, 8)), 1);
    t.rig.controller.clear();
    EXPECT_EQ(t.trace.value(id(TraceKind::Output, 8)), 0);
}

TEST(Trace, ByDefaultShowsTheRealPointsAndThoseTheCodeNames)
{
    std::vector<QString> names;
    // Signals come in a fixed order of families, not in the code's: 99 is named before 91 yet ends
    // the list. Capital letters make no difference, points behind a semicolon are left out, and 41
    // brings in counter 31 and its count as well.
    for (int signal : defaultTraceSignals(QStringLiteral("INPUT 9 or input 71 out 41\n; input 22 out 23\ninput 99 out 91\n")))
        names.push_back(traceSignalName(signal));
    EXPECT_EQ(names, (std::vector<QString>{
                         "in1", "in2", "in3", "in4", "in5", "out1", "out2", "out3", "out4", "out5", "out6",
                         "out7", "out8", "latch9", "counter31", "count31", "reset41", "daily71", "sound91", "flasher99"}));
}
