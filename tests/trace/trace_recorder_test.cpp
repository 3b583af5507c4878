/*
 * Drives a TraceRecorder on a hand-moved clock and checks which changes of value it keeps and with
 * what times. Signals are set one by one or as a bit mask of inputs or outputs, and the kept
 * changes are read back by sequence number from begin() to end(). Further cases cover a full ring,
 * a cleared one, and how signal ids turn into names.
 */
#include "trace/trace_recorder.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

const int In1 = traceSignalId(TraceKind::Input, 1);
const int In3 = traceSignalId(TraceKind::Input, 3);
const int Out8 = traceSignalId(TraceKind::Output, 8);
const int Count32 = traceSignalId(TraceKind::Count, 32);

struct Seen {
    std::int64_t ns;
    int signal;
    std::int32_t value;
    bool operator==(const Seen&) const = default;
};

// Walks the kept sequence numbers from the oldest on and takes originNs() off the times, so the
// expected lists do not depend on where the clock stood when the recorder was built.
std::vector<Seen> changes(const TraceRecorder& r)
{
    std::vector<Seen> out;
    for (std::uint64_t s = r.begin(); s < r.end(); ++s)
        out.push_back({r.at(s).timeNs - r.originNs(), r.at(s).signal, r.at(s).value});
    return out;
}

} // namespace

TEST(TraceRecorder, RecordsOnlyChangesWithTheMonotonicTime)
{
    ManualClock clock;
    clock.advance(5);
    TraceRecorder r(clock, 16);
    clock.advanceNs(1500);
    r.inputs(0b00101); // inputs 1 and 3 at one moment
    r.inputs(0b00101);
    clock.advanceNs(2000);
    r.set(Count32, 7);
    r.set(Count32, 7);
    // Bit 0 is point 1, so 0x80 is output 8; the outputs that stay 0 leave no entry.
    r.outputs(0x80);
    clock.advanceNs(1);
    // Input 3 stays on and bit 0 falls, so one change is added, at 1500 + 2000 + 1 ns.
    r.inputs(0b00100);
    EXPECT_EQ(changes(r), (std::vector<Seen>{{1500, In1, 1}, {1500, In3, 1}, {3500, Count32, 7}, {3500, Out8, 1}, {3501, In1, 0}}));
    EXPECT_EQ(r.value(In3), 1);
    EXPECT_FALSE(r.dropped());
}

TEST(TraceRecorder, AFullRingDropsTheOldestAndStartsFromItsValue)
{
    ManualClock clock;
    TraceRecorder r(clock, 3); // room for 4
    for (int v = 1; v <= 5; ++v) {
        clock.advance(1);
        r.set(Count32, v);
    }
    r.set(In1, 1);
    // Six changes, four kept: the count was 2 before the oldest kept.
    EXPECT_EQ(r.capacity(), 4u);
    EXPECT_EQ(r.end() - r.begin(), 4u);
    EXPECT_TRUE(r.dropped());
    EXPECT_EQ(r.valueAtBegin(Count32), 2);
    // The change of input 1 is still in the ring, so before the oldest kept it was 0.
    EXPECT_EQ(r.valueAtBegin(In1), 0);
    EXPECT_EQ(changes(r).front(), (Seen{3'000'000, Count32, 3}));

    clock.advance(10);
    r.clear();
    EXPECT_EQ(r.begin(), r.end());
    EXPECT_FALSE(r.dropped());
    EXPECT_EQ(r.valueAtBegin(Count32), 5); // what holds now is the start
    EXPECT_EQ(r.valueAtBegin(In1), 1);
    // The clock has not moved since clear(), which also moved the origin, so this change lies at 0
    // ns.
    r.set(In1, 0);
    EXPECT_EQ(changes(r), (std::vector<Seen>{{0, In1, 0}}));
}

TEST(TraceRecorder, SignalNamesHoldThePointAndTheLabel)
{
    const struct {
        TraceKind kind;
        int point;
        QString label;
        QString name;
    } cases[] = {
        {TraceKind::Input, 1, QStringLiteral("Door switch"), QStringLiteral("in1_door_switch")},
        {TraceKind::Output, 4, QStringLiteral("  Motor (M1) on/off "), QStringLiteral("out4_motor_m1_on_off")},
        {TraceKind::Output, 8, QString(), QStringLiteral("out8")},
        {TraceKind::Latch, 15, QString(), QStringLiteral("latch15")},
        {TraceKind::Count, 34, QString(), QStringLiteral("count34")},
        {TraceKind::CounterDone, 31, QString(), QStringLiteral("counter31")},
        {TraceKind::DailyEvent, 78, QString(), QStringLiteral("daily78")},
        {TraceKind::Flasher, 99, QString(), QStringLiteral("flasher99")},
    };
    // A label goes to lower case, a run of blanks or signs becomes one underscore, and none is
    // left at the ends; an empty label adds no underscore.
    for (const auto& c : cases)
        EXPECT_EQ(traceSignalName(traceSignalId(c.kind, c.point), c.label), c.name);
    EXPECT_EQ(traceSignalId(TraceKind::Latch, 8), -1);
    EXPECT_EQ(TraceSignalCount, 59);
    // 1,048,576 bytes shared by 65,536 changes make 16 bytes a change.
    EXPECT_EQ(TraceRecorder::ChangesPerMiB, 65536u);
}
