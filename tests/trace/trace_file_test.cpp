// Trace files as the runner writes them, read by independent readers:
// sigrok-cli (the library behind PulseView) and GTKWave's vcd2fst.
#include "engine/trace_points.h"
#include "trace/trace_file.h"
#include "support/rig.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// A run traced into a file: one whole scan per millisecond of the manual
// clock, the real inputs changed at the start of chosen scans (scan n runs at
// millisecond n + 1 of the trace), the file written on its interval timer.
struct TracedFileRun {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("run.vcd"));
    Rig rig;
    TraceRecorder trace{rig.clock, 1024};
    std::map<std::uint64_t, std::vector<int>> inputsAtScan;
    QStringList notices;
    std::function<void(std::uint64_t scan)> atScan;

    // The yield callback refers to this call's locals, so the rig's controller is not to be run
    // again once this has returned. A failed ASSERT in here leaves only this function, not the
    // test that called it.
    void run(const QString& code, long scans, qint64 maxBytes = 1 << 20)
    {
        TraceFileOptions options;
        options.path = path;
        options.maxBytes = maxBytes;
        TraceFile file(trace, rig.timers, options);
        file.onNotice = [this](const QString& text) { notices << text; };
        QString error;
        ASSERT_TRUE(file.create(&error)) << error.toStdString();
        rig.setup.code.set(code);
        rig.setInputs({});
        rig.controller.setTrace(&trace);
        file.begin(namedTraceSignals(rig.setup, defaultTraceSignals(code)));
        // No real scan count equals this value, so the very first yield already counts as the
        // start of scan 0 and moves the clock to 1 ms.
        std::uint64_t seen = ~std::uint64_t{0};
        rig.onYield = [&](long) {
            const std::uint64_t s = rig.controller.completedScans();
            // A scan yields many times; acting only when the count of completed scans has changed
            // advances the clock once per scan.
            if (s == seen)
                return;
            seen = s;
            rig.clock.advance(1);
            // The timers tick before the inputs change, so a write due now holds only what earlier
            // scans recorded.
            rig.timers.fireDue();
            if (auto it = inputsAtScan.find(s); it != inputsAtScan.end())
                rig.setInputs(it->second);
            if (atScan)
                atScan(s);
            // The rig's own yield limit is off here (maxYields stays 0), so this is what ends the
            // run.
            if (s == static_cast<std::uint64_t>(scans))
                rig.controller.stop();
        };
        rig.controller.run();
        file.close();
    }
};

// Runs a reader; its standard output, or a failure.
QByteArray runReader(const QString& program, const QStringList& args)
{
    const QString found = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(found.isEmpty()) << program.toStdString() << " is not installed (tools/packages.txt)";
    QProcess p;
    p.start(found, args);
    // These checks do not stop the caller: after a failure it goes on with whatever output there
    // is, possibly none.
    EXPECT_TRUE(p.waitForFinished(60'000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

TEST(TraceReaders, SigrokSeesEdgesAtTheMomentsThePinsChanged)
{
    TracedFileRun t;
    t.rig.setup.inputLabels[1].set(QStringLiteral("Start button"));
    t.rig.setup.outputLabels[4].set(QStringLiteral("Motor"));
    // Inputs set at scan 19 show at 20 ms. Input 1 drives 9, which the second rule reads in the
    // same scan, so out4 and latch9 change in the same sample as in1.
    t.inputsAtScan = {{19, {1}}, {49, {}}, {99, {2}}, {149, {}}};
    t.run(QStringLiteral("input 1 out 9\ninput 9 or input 2 out 4\n"), 200);
    ASSERT_TRUE(t.notices.isEmpty()) << t.notices.join(u'\n').toStdString();

    // One sample per millisecond: the vcd input's downsampling of 1 µs.
    const QByteArray csv = runReader(QStringLiteral("sigrok-cli"),
                                     {QStringLiteral("-I"), QStringLiteral("vcd:downsample=1000"), QStringLiteral("-i"),
                                      t.path, QStringLiteral("-O"), QStringLiteral("csv")});
    QByteArray channels;
    std::vector<QByteArray> samples;
    for (const QByteArray& line : csv.split('\n')) {
        if (line.startsWith("; Channels"))
            channels = line;
        else if (!line.isEmpty() && (line[0] == '0' || line[0] == '1'))
            samples.push_back(line);
    }
    ASSERT_TRUE(channels.contains("in1_start_button, in2, in3, in4, in5, out1, out2, out3, out4_motor,"))
        << channels.toStdString();
    // Columns: in1..in5, out1..out8, latch9.
    std::vector<std::pair<std::size_t, std::string>> edges; // (sample, "in1=1")
    const char* names[] = {"in1", "in2", "in3", "in4", "in5", "out1", "out2", "out3", "out4", "out5", "out6", "out7", "out8", "latch9"};
    // With one sample per millisecond, the row's index is the time in ms. Comparison starts at the
    // second row, as the first has none before it.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const QByteArrayList now = samples[i].split(','), before = samples[i - 1].split(',');
        // Guards the column loop: `names` has 14 entries, and a row of another width ends the test
        // here.
        ASSERT_EQ(now.size(), 14);
        for (int c = 0; c < 14; ++c)
            if (now[c] != before[c])
                edges.emplace_back(i, std::string(names[c]) + "=" + now[c].toStdString());
    }
    // Within one sample the edges come in column order, hence in1 before out4 before latch9.
    const std::vector<std::pair<std::size_t, std::string>> expected{
        {20, "in1=1"}, {20, "out4=1"}, {20, "latch9=1"}, {50, "in1=0"}, {50, "out4=0"}, {50, "latch9=0"},
        {100, "in2=1"}, {100, "out4=1"}, {150, "in2=0"}, {150, "out4=0"}};
    EXPECT_EQ(edges, expected);
}

TEST(TraceReaders, GtkwaveReadsTheFileWithItsCountsAsIntegers)
{
    TracedFileRun t;
    t.rig.setup.counterPresets[1].set(QStringLiteral("10"));
    // Input 1 goes on at scans 9, 29 and 49, that is at 10, 30 and 50 ms, so the count ends at 3,
    // below its preset of 10.
    t.inputsAtScan = {{9, {1}}, {19, {}}, {29, {1}}, {39, {}}, {49, {1}}, {59, {}}};
    t.run(QStringLiteral("input 1 out 31\ninput 31 out 2\n"), 80);
    const QString fst = t.dir.filePath(QStringLiteral("run.fst"));
    // Converting there and back shows that the file was understood, and gives text that can be
    // searched.
    runReader(QStringLiteral("vcd2fst"), {t.path, fst});
    const QByteArray back = runReader(QStringLiteral("fst2vcd"), {fst});
    EXPECT_TRUE(back.contains("$var integer 32 "));
    EXPECT_TRUE(back.contains(" count31 $end"));
    // The count's changes at 10, 30 and 50 ms, as 32-bit vectors.
    for (const char* change : {"#10000\n", "#30000\n", "#50000\n"})
        EXPECT_TRUE(back.contains(change)) << change;
    // The final count, 3, as 32 binary digits.
    EXPECT_TRUE(back.contains("b00000000000000000000000000000011 "));
}

TEST(TraceFile, RefusesAnExistingFileUnlessAskedToReplaceIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.vcd"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    Rig rig;
    TraceRecorder trace(rig.clock, 16);
    TraceFileOptions options;
    options.path = path;
    QString error;
    {
        // The refused file is destroyed at the end of this block, so the check of the old content
        // below covers its destructor too.
        TraceFile file(trace, rig.timers, options);
        EXPECT_FALSE(file.create(&error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("--trace-overwrite"))) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "precious\n");
    // Closed so that the same QFile can be opened again below and read the replaced content.
    f.close();

    options.overwrite = true;
    TraceFile file(trace, rig.timers, options);
    ASSERT_TRUE(file.create(&error));
    file.begin({{0, QStringLiteral("in1")}});
    file.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("$date"));
}

TEST(TraceFile, WritesAtLeastEverySecondAndClosesAtItsLimit)
{
    TracedFileRun t;
    t.inputsAtScan = {};
    // The input toggles every 10 scans: on at 10, off at 20, on at 30. The entries reach past the
    // 3000 scans of the run, so changes keep coming until its end.
    for (std::uint64_t s = 10; s < 4000; s += 10)
        t.inputsAtScan[s] = (s / 10) % 2 ? std::vector<int>{1} : std::vector<int>{};
    // Written on the way, on the timer: at 500 ms what came by 491 ms is in
    // the file already.
    QByteArray early;
    t.atScan = [&](std::uint64_t scan) {
        if (scan != 500)
            return;
        QFile f(t.path);
        if (f.open(QIODevice::ReadOnly))
            early = f.readAll();
    };
    // Small enough to be reached: a change takes 13 to 15 bytes, and the run's roughly 300 changes
    // come to over 4,300 bytes even without the header.
    const qint64 limit = 4000;
    t.run(QStringLiteral("input 1 out 2\n"), 3000, limit);
    // The last change before scan 500 is made at scan 490, which is 491 ms; 490 / 10 is odd, so
    // input and output both go on.
    EXPECT_TRUE(early.endsWith("#491000\n1!\n1'\n")) << early.right(40).toStdString();
    ASSERT_EQ(t.notices.size(), 1);
    EXPECT_TRUE(t.notices[0].contains(QStringLiteral("reached its limit"))) << t.notices[0].toStdString();
    QFile f(t.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_LE(all.size(), limit);
    // The lower bound shows that the file was filled nearly to its limit and not cut off long
    // before it.
    EXPECT_GT(all.size(), limit - 40);
    EXPECT_TRUE(all.endsWith('\n'));
    // Later writes only append: what was read halfway is still the beginning of the finished file.
    EXPECT_TRUE(all.startsWith(early));
}
