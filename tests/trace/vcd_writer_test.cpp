/*
 * Records a few changes with a hand-moved clock, turns the trace into VCD text with traceToVcd and
 * compares the result line by line. The signals passed in decide what is declared and in which
 * order; a recorded signal that is not among them leaves no line. One case covers a complete
 * trace, the other a trace whose ring has lost its oldest changes.
 */
#include "trace/vcd_writer.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

const int In2 = traceSignalId(TraceKind::Input, 2);
const int Out1 = traceSignalId(TraceKind::Output, 1);
const int Count31 = traceSignalId(TraceKind::Count, 31);
const QDateTime Date(QDate(2026, 12, 16), QTime(10, 0));

// The lines after the header's $date block.
QByteArrayList body(const QByteArray& vcd)
{
    // Splitting at the final newline leaves an empty last entry, which is why the expected lists
    // end in "".
    QByteArrayList lines = vcd.split('\n');
    return lines.mid(lines.indexOf("$version"));
}

} // namespace

TEST(VcdWriter, DeclaresTheSignalsAndWritesChangesInMicroseconds)
{
    ManualClock clock;
    TraceRecorder trace(clock, 16);
    clock.advanceNs(2'000'400);
    trace.set(In2, 1);
    trace.set(Count31, 5);
    trace.outputs(0x02); // output 2: not declared, left out
    clock.advanceNs(500);
    trace.set(Count31, 6); // the same microsecond: no new time
    // Times are cut to whole microseconds, not rounded: 2,000,400 and 2,000,900 ns both fall under
    // #2000, and 2,001,900 ns gives #2001.
    clock.advanceNs(1000);
    trace.set(In2, 0);
    const QByteArray vcd = traceToVcd(trace, {{In2, QStringLiteral("in2_stop")}, {Out1, QStringLiteral("out1")},
                                              {Count31, QStringLiteral("count31")}}, Date);
    EXPECT_TRUE(vcd.startsWith("$date\n   2026-12-16T10:00:00\n$end\n"));
    // The identifiers run !, ", # in the order of the signals passed in, and $dumpvars gives their
    // values at time 0, before the first change.
    EXPECT_EQ(body(vcd), (QByteArrayList{"$version", "   Zendrell", "$end", "$timescale 1 us $end",
                                         "$scope module zendrell $end",
                                         "$var wire 1 ! in2_stop $end", "$var wire 1 \" out1 $end",
                                         "$var integer 32 # count31 $end", "$upscope $end",
                                         "$enddefinitions $end", "#0", "$dumpvars", "0!", "0\"", "b0 #", "$end",
                                         "#2000", "1!", "b101 #", "b110 #", "#2001", "0!", ""}));
    // Written later, the file ends at the time of writing.
    clock.advance(1);
    // One more millisecond makes 3,001,900 ns, so a last time of #3001 follows with no change
    // under it.
    EXPECT_TRUE(traceToVcd(trace, {{In2, QStringLiteral("in2_stop")}}, Date).endsWith("#2001\n0!\n#3001\n"));
}

TEST(VcdWriter, ATraceThatDroppedChangesStartsAtItsOldestKept)
{
    ManualClock clock;
    // Room for two: the counts 3 and 4 stay, 1 and 2 are dropped.
    TraceRecorder trace(clock, 2);
    for (int v = 1; v <= 4; ++v) {
        clock.advance(1);
        trace.set(Count31, v);
    }
    const QByteArray vcd = traceToVcd(trace, {{Count31, QStringLiteral("count31")}}, Date);
    EXPECT_TRUE(vcd.startsWith("$comment older changes were dropped"));
    const QByteArrayList lines = body(vcd);
    const auto at = lines.indexOf("$enddefinitions $end");
    // The dump holds 2 (b10), the count before the oldest kept change, yet at that change's own 3
    // ms; b11 then follows without a new time line.
    EXPECT_EQ(lines.mid(at + 1), (QByteArrayList{"#3000", "$dumpvars", "b10 !", "$end", "b11 !", "#4000", "b100 !", ""}));
}
