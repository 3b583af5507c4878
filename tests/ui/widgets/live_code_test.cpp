/*
 * Runs small programs in the real window and checks what the code page shows of them, both as data
 * (marks, step texts, hints) and as pixels grabbed from the margin and the text. The run goes on
 * inside the click on the run button, so each test puts its work in onYield, which waits for a
 * count of completed scans, takes its snapshot, changes the inputs and finally stops the
 * controller. The expectations after the click then compare the snapshots kept in local variables.
 */
#include "ui/window_rig.h"

#include "ui/widgets/code_editor.h"
#include "ui/widgets/lamp.h"
#include "ui/widgets/live_code_marks.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

using Marks = std::vector<ui::CodeEditor::LineMarks>;

// What the code page shows at a moment of the run: the marks, the colour of
// each line's lamp in the margin and of the bar under each operand.
struct Seen {
    Marks marks;
    std::vector<QColor> lamps;
    // Indexed by line, then by operand in the order of the line's marks; a line without marks has
    // an empty entry, so the line numbers still match.
    std::vector<std::vector<QColor>> bars;
};

struct LiveCode : ::testing::Test {
    WindowRig rig;
    ui::MainWindow& w = rig.window;
    ui::CodeEditor* editor = w.codeEditor();

    void SetUp() override
    {
        w.resize(800, 500);
        w.show();
        w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
        // A fatal failure here keeps the test body from running, so no colours are read from a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Far above the rig's default of 2000 yields, so that the tests' own stop at a scan count
        // comes first and this remains only a backstop.
        rig.stopAfter = 200'000;
    }

    Seen look()
    {
        // As the display timer does, ten times a second.
        w.liveCodeMarks()->refresh();
        QCoreApplication::processEvents();
        Seen s;
        s.marks = editor->liveMarks();
        const QImage margin = editor->lampMargin()->grab().toImage();
        const QImage text = editor->viewport()->grab().toImage();
        const int lines = editor->document()->blockCount();
        for (int i = 0; i < lines; ++i) {
            s.lamps.push_back(margin.pixelColor(editor->lampRect(i).center()));
            std::vector<QColor> bars;
            // The document can have more lines than there are marks, as when the marks are empty,
            // so the index is checked before it is used.
            if (static_cast<std::size_t>(i) < s.marks.size())
                for (const auto& m : s.marks[static_cast<std::size_t>(i)].operands) {
                    const QRect r = editor->wordRect(i, m.span);
                    // QRect::bottom() is the last pixel row inside the rectangle, which is where
                    // the bar under the operand is sampled.
                    bars.push_back(text.pixelColor(r.center().x(), r.bottom()));
                }
            s.bars.push_back(bars);
        }
        return s;
    }
};

const QString Code = QStringLiteral("; the motor\n"
                                    "input 1 and not input 2 or input 3 out 6\n"
                                    "input 6 out 9\n"
                                    "input 9 and input 5");

TEST_F(LiveCode, MarginLampsAndOperandMarksFollowARunningProgram)
{
    rig.setup.code.set(Code);
    const QColor on = ui::Lamp::OnColour, off = ui::Lamp::OffColour;
    Seen first, second;
    rig.setInputs({1});
    rig.onYield = [&](long) {
        const std::uint64_t scans = rig.controller.completedScans();
        // Several yields may see the same scan count; the test for empty marks takes the snapshot
        // once. The inputs change only after it, and the second look waits until scan 6 so that
        // the new values have passed through the rules.
        if (scans == 3 && first.marks.empty()) {
            first = look();
            rig.setInputs({1, 2});
        }
        if (scans == 6 && second.marks.empty()) {
            second = look();
            rig.controller.stop();
        }
    };
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    ASSERT_EQ(first.marks.size(), 4u);
    ASSERT_EQ(second.marks.size(), 4u);

    // Input 1 alone: the motor's rule drives on, and so does its echo.
    EXPECT_EQ(first.marks[0].lamp, std::nullopt);
    EXPECT_EQ(first.marks[1].lamp, std::optional<bool>(true));
    EXPECT_EQ(first.marks[2].lamp, std::optional<bool>(true));
    EXPECT_EQ(first.marks[3].lamp, std::nullopt); // drives nothing
    EXPECT_EQ(first.lamps[1], on);
    EXPECT_EQ(first.lamps[2], on);
    EXPECT_NE(first.lamps[0], on);
    EXPECT_NE(first.lamps[0], off);
    // Each span is a column and a length: "input " takes columns 0 to 5, so the digit 1 is at 6.
    // The flag is the state of the point itself, before any "not", so input 2 is marked off
    // although "not input 2" is true.
    const std::vector<ui::CodeEditor::OperandMark> marks1{{{6, 1}, true}, {{22, 1}, false}, {{33, 1}, false}};
    EXPECT_EQ(first.marks[1].operands, marks1);
    EXPECT_EQ(first.bars[1], (std::vector<QColor>{on, off, off}));
    // Rules are worked out from left to right. The brackets give an operand's own state and the
    // value after "=" is the result so far: on, then on and not off = on, then on or off = on.
    EXPECT_EQ(first.marks[1].steps, QStringLiteral("input 1 = on \u2192 and not input 2 (off) = on \u2192 or input 3 (off) = on \u2192 out 6"));
    EXPECT_EQ(first.bars[3], (std::vector<QColor>{on, off}));

    // Input 2 pressed: the rule drives off, its lamp goes out, input 2 is lit.
    EXPECT_EQ(second.marks[1].lamp, std::optional<bool>(false));
    EXPECT_EQ(second.marks[2].lamp, std::optional<bool>(false));
    EXPECT_EQ(second.lamps[1], off);
    EXPECT_EQ(second.bars[1], (std::vector<QColor>{on, on, off}));
    EXPECT_EQ(second.bars[2], (std::vector<QColor>{off}));
    // With input 2 on, on and not on gives off, and off or off stays off.
    EXPECT_EQ(second.marks[1].steps, QStringLiteral("input 1 = on \u2192 and not input 2 (on) = off \u2192 or input 3 (off) = off \u2192 out 6"));

    // Stopped: no lamps, no marks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->liveMarks().empty());
    const QImage margin = editor->lampMargin()->grab().toImage();
    // The pixel is checked as well as the data, since a lamp painted earlier could stay in sight
    // after the marks are cleared.
    EXPECT_NE(margin.pixelColor(editor->lampRect(1).center()), on);
    EXPECT_NE(margin.pixelColor(editor->lampRect(1).center()), off);
}

// The marks are taken on the display's timer, never by the scan: scans
// alone leave them as they were.
TEST_F(LiveCode, MarksChangeOnlyWhenTheDisplayRefreshes)
{
    rig.setup.code.set(Code);
    rig.setInputs({1});
    Marks atStart, later, refreshed;
    bool ticking = false;
    rig.onYield = [&](long) {
        const std::uint64_t scans = rig.controller.completedScans();
        if (scans == 1 && atStart.empty()) {
            atStart = editor->liveMarks();
            ticking = w.liveCodeMarks()->running();
            // With input 2 alone the motor's rule turns from on to off, so marks that followed the
            // scans would differ by scan 5.
            rig.setInputs({2});
        }
        if (scans == 5 && later.empty()) {
            later = editor->liveMarks();
            w.liveCodeMarks()->refresh();
            refreshed = editor->liveMarks();
            rig.controller.stop();
        }
    };
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    EXPECT_TRUE(ticking);
    ASSERT_EQ(atStart.size(), 4u);
    // Four more scans have run on the new inputs, yet the marks are equal until refresh() is
    // called.
    EXPECT_EQ(later, atStart);
    ASSERT_EQ(refreshed.size(), 4u);
    EXPECT_EQ(refreshed[1].lamp, std::optional<bool>(false));
    EXPECT_NE(refreshed, atStart);
    EXPECT_FALSE(w.liveCodeMarks()->running());
}

TEST_F(LiveCode, TheHintOfARuleUnderThePointerGivesItsSteps)
{
    rig.setup.code.set(QStringLiteral("input 1 or input 3 out 2\ninput 1 out 99"));
    rig.setInputs({3});
    // Passing the tip through a QTextDocument drops its markup, so the tests compare the words the
    // user reads.
    auto shownTip = [] {
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return shown.toPlainText();
    };
    // Sends the tooltip event straight to the viewport instead of waiting for the pointer to rest.
    // The span {0, 5} is the word "input" that opens the line.
    auto restOn = [&](int line) {
        const QRect word = editor->wordRect(line, {0, 5});
        QHelpEvent rest(QEvent::ToolTip, word.center(), editor->viewport()->mapToGlobal(word.center()));
        QCoreApplication::sendEvent(editor->viewport(), &rest);
        return shownTip();
    };
    QString hint, marked, followed;
    rig.onYield = [&](long) {
        const std::uint64_t scans = rig.controller.completedScans();
        if (scans == 2 && hint.isEmpty()) {
            w.liveCodeMarks()->refresh();
            marked = restOn(1);
            hint = restOn(0);
            rig.setInputs({});
        }
        if (scans == 4 && followed.isEmpty()) {
            // The hint in sight follows the values as they change.
            w.liveCodeMarks()->refresh();
            // The word "hidden" tells a vanished tip from a wrong one, and it also fills the
            // variable so that this block runs once.
            followed = QToolTip::isVisible() ? shownTip() : QStringLiteral("hidden");
            QToolTip::hideText();
            rig.controller.stop();
        }
    };
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    EXPECT_EQ(hint, QStringLiteral("input 1 = off \u2192 or input 3 (on) = on \u2192 out 2"));
    EXPECT_EQ(followed, QStringLiteral("input 1 = off \u2192 or input 3 (off) = off \u2192 out 2"));
    // A line the check marks keeps its reason below the steps.
    EXPECT_TRUE(marked.startsWith(QStringLiteral("input 1 = off \u2192 out 99\n"))) << marked.toStdString();
    EXPECT_TRUE(marked.contains(QStringLiteral("point 99 cannot be driven"))) << marked.toStdString();
}

} // namespace
} // namespace zendrell::test
