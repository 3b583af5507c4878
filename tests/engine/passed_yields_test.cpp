// A pump that looks at only some yields sees the scan exactly as one that
// looks at each: the lines between its calls are replayed with their yields
// passed on at once, and nothing at a call can tell.
#include "support/rig.h"
#include "trace/trace_recorder.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

const QString Program = QStringLiteral(
    "input 1 and not input 2 or input 3 out 4\r\n"
    "input 9 or input 12 out 10\r\n"
    "not input 1 and input 12 out 6\r\n"
    "input 21 or input 2 out 21\r\n"
    "input 3 and input 99 out 31\r\n"
    "input 31 or input 9 out 41\r\n"
    "input 6 and not input 10 or not input 1 out 51\r\n"
    "input 61 or input 71 or input 2 out 7\r\n"
    "; a comment between the rules\r\n"
    "input 9 and input 12 and input 1 out 13\r\n"
    "x\r\n"
    "input 4 out 9\r\n"
    "input 5 out 91\r\n"
    "input 3 out 12 input 1\r\n"
    "input 2 or not input 33 out 22\r\n"
    "input 22 out 52\r\n"
    "input 1   and  input 4 out 8");

// What a handler can see of the controller at one of its yields.
QString seenAt(Rig& rig, const QString& n)
{
    const Controller& c = rig.controller;
    QString outputs;
    for (int k = 6; k <= 15; ++k)
        outputs += c.state().outputValues[static_cast<std::size_t>(k)] ? u'1' : u'0';
    // What each line last drove, as the live view shows it.
    QString driven;
    for (std::size_t line = 0; line < static_cast<std::size_t>(Program.count(u'\n')) + 1; ++line) {
        const std::optional<bool> d = c.lastDriven(line);
        driven += d ? (*d ? u'1' : u'0') : u'-';
    }
    return QStringLiteral("%1: data %2, reads %3, writes %4, steps %5, scans %6, lamps %7/%8, points %9, "
                          "timer %10, counter %11, line done %12, log %13, sounds %14, driven %15")
        .arg(n)
        .arg(rig.data())
        .arg(rig.port.reads)
        .arg(rig.port.writes)
        .arg(c.evaluationSteps())
        .arg(c.completedScans())
        .arg(c.inputLamps())
        .arg(c.outputLamps())
        .arg(outputs)
        .arg(c.timers().done(1))
        .arg(c.counters().done(1))
        .arg(c.state().lineDone)
        .arg(rig.logTexts().join(u'|'))
        .arg(rig.sound.played.size())
        .arg(driven);
}

// The pump acts at every ActEvery-th yield: the inputs change, the clock
// moves on, the timers tick.
constexpr long ActEvery = 37 * 8;

struct Variant {
    bool traced = false;      // with a trace, whose changes end the list
    bool calendarOff = false; // the steps refresh nothing (as the benchmark's)
    long badPresetAt = 0;     // at this act timer 1's preset becomes unreadable
};

// Runs the program with the pump called at every `every`-th yield (a
// divisor of ActEvery), stopped at its 600th act.
QStringList runCalledEvery(std::uint32_t every, Variant variant = {})
{
    Rig rig;
    TraceRecorder trace(rig.clock, 1 << 16);
    const bool traced = variant.traced;
    if (traced)
        rig.controller.setTrace(&trace);
    rig.session.schedule().setRefreshEnabled(!variant.calendarOff);
    rig.setup.messages[1].set(QStringLiteral("Door open"));
    rig.setup.messages[2].set(QStringLiteral("Again"));
    rig.setup.timerPresets[1].set(QStringLiteral("20"));
    rig.setup.counterPresets[1].set(QStringLiteral("3"));
    rig.pump.callEvery(every);
    QStringList seen;
    rig.onYield = [&](long n) {
        if (n % ActEvery != 0)
            return;
        seen << seenAt(rig, QString::number(n));
        const long k = n / ActEvery;
        std::vector<int> on;
        for (int input = 1; input <= 5; ++input)
            if ((k * 7 + input * 3) % (input + 2) == 0)
                on.push_back(input);
        rig.setInputs(on);
        rig.clock.advanceNs(3'000'000);
        rig.timers.fireDue();
        if (k == variant.badPresetAt)
            rig.setup.timerPresets[1].set(QStringLiteral("x"));
        if (k == 600)
            rig.controller.stop();
    };
    rig.run(Program, 0);
    seen << seenAt(rig, QStringLiteral("end"));
    for (const FakeDialogs::Box& box : rig.dialogs.boxes)
        seen << box.text;
    if (traced) {
        QStringList changes;
        for (std::uint64_t n = trace.begin(); n != trace.end(); ++n)
            changes << QStringLiteral("%1 %2=%3").arg(trace.at(n).timeNs).arg(trace.at(n).signal).arg(trace.at(n).value);
        seen << changes.join(u',');
    }
    return seen;
}

} // namespace

TEST(PassedYields, APumpCalledAtSomeYieldsSeesWhatOneCalledAtEachSees)
{
    const QStringList atEach = runCalledEvery(1);
    ASSERT_EQ(atEach.size(), 601);
    for (std::uint32_t every : {2u, 37u, 74u, 37u * 8u}) {
        SCOPED_TRACE(every);
        EXPECT_EQ(runCalledEvery(every), atEach);
    }
}

TEST(PassedYields, ATracedRunIsTheSameAtSomeYieldsAndRecordsTheSameChanges)
{
    const QStringList atEach = runCalledEvery(1, {.traced = true});
    ASSERT_EQ(atEach.size(), 602);
    EXPECT_GT(atEach.last().count(u','), 1000) << "the trace records the run";
    EXPECT_EQ(atEach.mid(0, 601), runCalledEvery(1));
    for (std::uint32_t every : {2u, 37u, 37u * 8u}) {
        SCOPED_TRACE(every);
        EXPECT_EQ(runCalledEvery(every, {.traced = true}), atEach);
    }
}

// Steps that refresh nothing are counted, not taken one by one; a preset
// that does not read ends the run in a replayed rule as in an evaluated one.
TEST(PassedYields, StepsWithoutTheCalendarAndARunEndedByAnUnreadablePresetAreTheSame)
{
    for (const Variant variant : {Variant{.calendarOff = true}, Variant{.calendarOff = true, .badPresetAt = 250},
                                  Variant{.badPresetAt = 250}}) {
        SCOPED_TRACE(variant.badPresetAt);
        const QStringList atEach = runCalledEvery(1, variant);
        if (variant.badPresetAt > 0) {
            ASSERT_LT(atEach.size(), 300) << "the run ended at the preset";
            EXPECT_TRUE(atEach.last().contains(u"x")) << qPrintable(atEach.last());
        }
        for (std::uint32_t every : {2u, 37u, 37u * 8u}) {
            SCOPED_TRACE(every);
            EXPECT_EQ(runCalledEvery(every, variant), atEach);
        }
    }
}
