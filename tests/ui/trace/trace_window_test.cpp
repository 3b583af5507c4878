/*
 * Records a short motor run on a hand-moved clock and checks how the trace window shows it: rows,
 * cursors, following and export. The shared struct writes the samples first and then builds and
 * shows the window, so each test begins with a finished recording and the present at 25 s. Tests
 * reach the view by turning a time into a pixel, which ties their tolerances to the time one pixel
 * covers.
 */
#include "support/manual_clock.h"
#include "ui/trace/trace_window.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

const int In1 = traceSignalId(TraceKind::Input, 1);
const int Out1 = traceSignalId(TraceKind::Output, 1);
const int Latch9 = traceSignalId(TraceKind::Latch, 9);

// A motor's start and stop: the start button at 12.314 s, the motor 1.002 s
// later, the stop at 20 s; the window opened at 25 s.
struct TracedMotor {
    // Declaration order sets the lifetimes: the recorder uses the clock, and the window, declared
    // last, is destroyed before the recorder and the fields it was built on.
    ManualClock clock;
    TraceRecorder trace{clock, 1024};
    SetupFields fields;
    std::unique_ptr<ui::TraceWindow> window;

    TracedMotor()
    {
        fields.code.set(QStringLiteral("input 1 or input 9 and not input 2 out 9\ninput 9 out 1\n"));
        fields.inputLabels[1].set(QStringLiteral("Start button"));
        fields.outputLabels[1].set(QStringLiteral("Motor"));
        at(12'314'000, In1, 1);
        // Set without moving the clock, so the latch and the input change at the same instant; the
        // export test relies on this.
        trace.set(Latch9, 1);
        at(12'414'000, In1, 0);
        at(13'316'000, Out1, 1);
        at(20'000'000, Latch9, 0);
        trace.set(Out1, 0);
        // advance() counts in milliseconds, while at() takes microseconds.
        clock.advance(25'000 - 20'000);
        window = std::make_unique<ui::TraceWindow>(trace, fields);
        window->resize(900, 520);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void at(std::int64_t us, int signal, std::int32_t value)
    {
        // Moves the clock by what is still missing: the target in nanoseconds less the time since
        // the recorder's origin. From 12'314'000 to 12'414'000 that is 100 ms. Samples must be
        // given in rising order, or the step would be negative.
        clock.advanceNs(us * 1000 - (clock.monotonicNs() - trace.originNs()));
        trace.set(signal, value);
    }
    ui::TraceView& view() { return *window->view(); }
    // The middle of a row, at a time.
    QPoint point(std::int64_t us, int row = 0) { return {view().xOf(us), view().rowTop(row) + 10}; }
};

} // namespace

TEST(TraceWindow, RowsNameThePointsWithTheirLabels)
{
    TracedMotor m;
    std::vector<QString> names;
    for (const auto& row : m.view().rows())
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<QString>{"in1  Start button", "in2", "in3", "in4", "in5", "out1  Motor", "out2", "out3",
                                           "out4", "out5", "out6", "out7", "out8", "latch9"}));
    m.window->showSignals({Out1, Latch9});
    EXPECT_EQ(m.view().rows().size(), 2u);
    EXPECT_FALSE(m.view().grab().isNull()); // paints
}

TEST(TraceWindow, CursorsReadTheValuesAndTheTimeBetweenThem)
{
    TracedMotor m;
    // Following: the right edge is now, 25 s.
    EXPECT_TRUE(m.view().following());
    EXPECT_NEAR(static_cast<double>(m.view().timeAt(m.view().width())), 25e6, m.view().usPerPixel());
    // The start in sight, a pixel about 3 ms.
    m.view().showSpan(12'000'000, 14'000'000);
    EXPECT_FALSE(m.view().following());
    EXPECT_FALSE(m.window->followButton()->isChecked());
    const double px = m.view().usPerPixel();
    // One pixel to the right, so that rounding cannot land the click just before the change, where
    // the old value still holds. The second click has the same shift, so it cancels out in b - a.
    QTest::mouseClick(&m.view(), Qt::LeftButton, {}, m.point(12'314'000) + QPoint(1, 0));
    QTest::mouseClick(&m.view(), Qt::RightButton, {}, m.point(13'316'000) + QPoint(1, 0));
    ASSERT_TRUE(m.view().cursor() && m.view().secondCursor());
    const std::int64_t a = *m.view().cursor(), b = *m.view().secondCursor();
    EXPECT_NEAR(static_cast<double>(a), 12'314'000 + px, px);
    EXPECT_NEAR(static_cast<double>(b - a), 1'002'000, px);
    EXPECT_EQ(m.view().valueAt(In1, a), 1);
    EXPECT_EQ(m.view().valueAt(Out1, a), 0);
    EXPECT_EQ(m.view().valueAt(Out1, b), 1);
    EXPECT_EQ(m.view().valueAt(In1, b), 0);
    EXPECT_EQ(m.window->readings()->text(), QStringLiteral("Cursor %1 · second cursor %2 · between them %3")
                                                  .arg(ui::traceTimeText(a), ui::traceTimeText(b), ui::traceTimeText(b - a)));
    EXPECT_EQ(ui::traceTimeText(1'002'000), QStringLiteral("1.002 s"));
    EXPECT_EQ(ui::traceTimeText(0, 10'000'000), QStringLiteral("0.000 s"));
    EXPECT_EQ(ui::traceTimeText(0), QStringLiteral("0 µs"));
}

TEST(TraceWindow, ScrollingBackStopsFollowingAndEndResumesIt)
{
    TracedMotor m;
    const QPoint from = m.point(24'000'000);
    QTest::mousePress(&m.view(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&m.view(), from + QPoint(200, 0));
    QTest::mouseRelease(&m.view(), Qt::LeftButton, {}, from + QPoint(200, 0));
    EXPECT_FALSE(m.view().following());
    EXPECT_FALSE(m.window->followButton()->isChecked());
    EXPECT_FALSE(m.view().cursor()); // a drag places no cursor
    // Now becomes 26 s. A following view would move with refresh(); this one must keep its left
    // edge, and the End key later brings 26 s to the right edge.
    m.clock.advance(1000);
    const std::int64_t left = m.view().leftUs();
    m.view().refresh();
    EXPECT_EQ(m.view().leftUs(), left); // stays where the user looks
    const double before = m.view().usPerPixel();
    QTest::keyClick(&m.view(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(m.view().usPerPixel(), before / 2);
    QTest::keyClick(&m.view(), Qt::Key_End);
    EXPECT_TRUE(m.window->followButton()->isChecked());
    EXPECT_NEAR(static_cast<double>(m.view().timeAt(m.view().width())), 26e6, m.view().usPerPixel());
}

TEST(TraceWindow, ExportsTheShownPointsAndClears)
{
    TracedMotor m;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("motor.vcd"));
    ASSERT_EQ(m.window->exportVcd(path), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray vcd = f.readAll();
    // Identifiers count up from '!' in row order: in1 is row 0, out1 is row 5 and so '&', latch9
    // is row 13 and so '.'.
    EXPECT_TRUE(vcd.contains("$var wire 1 ! in1_start_button $end"));
    EXPECT_TRUE(vcd.contains("$var wire 1 & out1_motor $end"));
    EXPECT_TRUE(vcd.contains("#12314000\n1!\n1.\n#12414000\n0!\n#13316000\n1&\n"));

    m.window->findChild<QPushButton*>(QString(), Qt::FindChildrenRecursively); // the buttons exist
    // The button is found by its text, mnemonic included. If the text changed, nothing would be
    // clicked and the check for an empty recording would fail.
    for (QPushButton* b : m.window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Clear"))
            b->click();
    EXPECT_EQ(m.trace.begin(), m.trace.end());
    EXPECT_EQ(m.view().valueAt(Out1, 0), 0);
    EXPECT_EQ(m.view().valueAt(Latch9, 0), 0);
}

} // namespace zendrell::test
