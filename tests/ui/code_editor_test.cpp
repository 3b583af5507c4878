/*
 * Tests the code editor inside a whole main window, which a WindowRig builds together with the
 * setup, clock and recorded message boxes. Text enters through rig->setup.code or by typed keys;
 * the highlighter's work is then read from the format ranges of the text blocks and from the
 * reason kept for a line. Other cases click Run, which returns after the program has stopped, and
 * so use the rig's onYield hook to act or look while it runs. Block numbers count from 0.
 */
#include "window_rig.h"

#include "ui/widgets/code_highlighter.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b)
{
    // Channels are made linear before they are weighted. Black on white gives (1 + 0.05) / (0 +
    // 0.05) = 21, the highest ratio there is.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Reads the ranges laid over the block's layout, where a syntax highlighter puts its formats; the
// document's own character formats do not hold them. Where ranges overlap the last one wins, and a
// position outside them gives a default format with no underline and no foreground.
QTextCharFormat formatAt(const QTextBlock& block, int pos)
{
    QTextCharFormat f;
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (pos >= r.start && pos < r.start + r.length)
            f = r.format;
    }
    return f;
}

class CodeEditorTest : public ::testing::Test {
protected:
    // The order of these three members matters: the window reference is taken from the rig, and
    // the editor from the window. Both point into the rig, so a test that replaces it must not use
    // them afterwards.
    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    QPlainTextEdit* editor = w.codeEditor();

    QTextBlock block(int n) const { return editor->document()->findBlockByNumber(n); }
    // The events are processed so that the page is laid out before a test asks for positions in
    // the editor.
    void showCodePage()
    {
        w.show();
        w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
        QCoreApplication::processEvents();
    }
    // Sends the tooltip request of the pointer resting at `pos` of the
    // editor's viewport; returns whether a tip was shown.
    bool restPointerAt(QPoint pos)
    {
        QHelpEvent rest(QEvent::ToolTip, pos, editor->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(editor->viewport(), &rest);
        // An event starts out accepted, so false means that it was ignored on its way.
        return rest.isAccepted();
    }
    static QString tipText()
    {
        // The tip may be rich text; passing it through a document drops tags and entities, so
        // tests compare plain words.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return shown.toPlainText();
    }
    QPoint onLine(int n, int x = 4) const
    {
        // The cursor rectangle is in viewport coordinates, as restPointerAt expects, and its
        // centre keeps the point clear of the neighbouring lines. An x beyond the text still lies
        // on the line's row.
        const QRect r = editor->cursorRect(QTextCursor(block(n)));
        return {x, r.center().y()};
    }
};

// By block number: 0 is a comment, 1 reads a point that does not exist, 2 has a misspelt word, 3
// drives a point that cannot be driven, 4 is fine and 5 breaks off after "input". The positions
// used in the checks are columns of these lines.
const QString Sample = QStringLiteral("; a note\n"
                                      "input 1 and not input 16 out 2\n"
                                      "inptu 1 out 2\n"
                                      "input 1 out 99\n"
                                      "out 3\n"
                                      "input 1 and input");

TEST_F(CodeEditorTest, ColoursWordsAndMarksLinesOnLightAndDarkPalettes)
{
    for (const QColor base : {QColor(Qt::white), QColor(0x1e, 0x1e, 0x1e)}) {
        // The highlighter is given no colours here; it has to choose them from the editor's Base
        // and Text. 0x1e is 30, below 128, so the dark base gets white text.
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, base.lightness() < 128 ? Qt::white : Qt::black);
        editor->setPalette(palette);
        // The added blank stands at the end of the last line, so it moves none of the columns
        // checked below.
        rig->setup.code.set(Sample + (base == Qt::white ? QString() : QStringLiteral(" "))); // a fresh text
        QCoreApplication::processEvents();
        const ui::CodeHighlighter::Colours& colours = w.codeHighlighter()->colours();
        // 4.5 is the WCAG minimum for normal text; the underline colours are not text and need 3.
        for (const QColor& c : {colours.keyword, colours.point, colours.number, colours.comment, colours.bad})
            EXPECT_GE(contrast(c, base), 4.5) << c.name().toStdString() << " on " << base.name().toStdString();
        for (const QColor& c : {colours.stops, colours.note})
            EXPECT_GE(contrast(c, base), 3.0) << c.name().toStdString() << " on " << base.name().toStdString();

        EXPECT_EQ(formatAt(block(0), 2).foreground().color(), colours.comment);
        EXPECT_TRUE(formatAt(block(0), 2).fontItalic());
        const QTextBlock rule = block(1);
        EXPECT_EQ(formatAt(rule, 0).foreground().color(), colours.keyword);  // input
        EXPECT_EQ(formatAt(rule, 6).foreground().color(), colours.point);    // 1
        EXPECT_EQ(formatAt(rule, 12).foreground().color(), colours.keyword); // not
        EXPECT_EQ(formatAt(rule, 22).foreground().color(), colours.number);  // 16: no point
        // Reading point 16 does nothing: a note, not an error.
        EXPECT_EQ(formatAt(rule, 3).underlineStyle(), QTextCharFormat::WaveUnderline);
        EXPECT_EQ(formatAt(rule, 3).underlineColor(), colours.note);

        // The misspelt word alone gets the bad colour, but the underline runs along the whole
        // line: columns 0, 6 and 12 lie in "inptu", "1" and "2".
        const QTextBlock bad = block(2);
        EXPECT_EQ(formatAt(bad, 0).foreground().color(), colours.bad);
        for (int pos : {0, 6, 12}) {
            EXPECT_EQ(formatAt(bad, pos).underlineStyle(), QTextCharFormat::WaveUnderline) << pos;
            EXPECT_EQ(formatAt(bad, pos).underlineColor(), colours.stops) << pos;
        }
        EXPECT_EQ(formatAt(bad, 8).foreground().color(), colours.keyword); // "out" after the bad word

        EXPECT_EQ(formatAt(block(3), 12).underlineColor(), colours.note);  // out 99
        EXPECT_EQ(formatAt(block(5), 12).underlineColor(), colours.stops); // stops when input 1 is on
        for (int n : {0, 4})
            EXPECT_EQ(formatAt(block(n), 1).underlineStyle(), QTextCharFormat::NoUnderline) << n;
    }
}

TEST_F(CodeEditorTest, MarksALineAsItIsTypedAndClearsItWhenMended)
{
    showCodePage();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("input 1 ou 2"));
    EXPECT_EQ(formatAt(block(0), 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(ui::CodeHighlighter::reasonsOf(block(0)), QStringLiteral("unknown word 'ou'"));
    // Two steps left from the end put the cursor between "ou" and the blank before 2, so the typed
    // t makes "out".
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClicks(editor, QStringLiteral("t"));
    EXPECT_EQ(rig->setup.code.text(), QStringLiteral("input 1 out 2"));
    EXPECT_EQ(formatAt(block(0), 0).underlineStyle(), QTextCharFormat::NoUnderline);
    // The reason must go together with the underline, or the tooltip would still explain a line
    // that is now right.
    EXPECT_EQ(ui::CodeHighlighter::reasonsOf(block(0)), QString());
}

TEST_F(CodeEditorTest, TheReasonShowsWhenThePointerRestsOnAMarkedLine)
{
    rig->setup.code.set(Sample);
    showCodePage();
    EXPECT_FALSE(restPointerAt(onLine(4)));        // "out 3" is fine
    // An x of 300 lies to the right of the short text, where a marked line still answers but a
    // good one must not.
    EXPECT_FALSE(restPointerAt(onLine(4, 300)));   // past its end, too
    EXPECT_FALSE(restPointerAt(QPoint(4, editor->viewport()->height() - 2))); // below the last line
    EXPECT_TRUE(restPointerAt(onLine(2, 300)));    // anywhere along the marked line
    EXPECT_EQ(tipText(), QStringLiteral("unknown word 'inptu'"));
    EXPECT_TRUE(restPointerAt(onLine(3)));
    EXPECT_EQ(tipText(), QStringLiteral("point 99 cannot be driven"));
}

TEST_F(CodeEditorTest, ALineShownCutIsCheckedWhole)
{
    // Cut for display after 10 000 characters, among its blanks: the part
    // shown ends in a last word "…" that stops the rule quietly, while Run
    // meets the word "x" beyond it.
    const QString line = QStringLiteral("input 1") + QString(10'000, QLatin1Char(' ')) + QStringLiteral("x out 2");
    // The marked line is the second one, so the full text has to be found by line and not just
    // taken from the start.
    rig->setup.code.set(QStringLiteral("out 1\n") + line);
    QCoreApplication::processEvents();
    // Asserted first, since without the cut the checks below would say nothing about text that is
    // not shown.
    ASSERT_TRUE(block(1).text().endsWith(QChar(0x2026)));
    // 'x' stands behind the 7 characters of "input 1" and 10,000 blanks, so the reason can only
    // come from the stored code, not from the block's own text.
    EXPECT_EQ(ui::CodeHighlighter::reasonsOf(block(1)), QStringLiteral("unknown word 'x'"));
    EXPECT_EQ(formatAt(block(1), 0).underlineColor(), w.codeHighlighter()->colours().stops);
}

TEST_F(CodeEditorTest, AVeryLongTextIsColouredAsFarAsTheThousandthLine)
{
    QStringList lines(1200, QStringLiteral("out 1"));
    // Counted from 0, so 990 is the 991st line, inside the first thousand, and 1050 is the 1051st,
    // outside it.
    lines[990] = lines[1050] = QStringLiteral("inptu 1 out 2");
    rig->setup.code.set(lines.join(u'\n'));
    QCoreApplication::processEvents();
    EXPECT_EQ(formatAt(block(990), 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(formatAt(block(1050), 0).underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_FALSE(formatAt(block(1100), 0).hasProperty(QTextFormat::ForegroundBrush)); // not coloured
    // Deleting lines above brings the line under the thousandth: it is marked.
    QTextCursor c(block(0));
    // Selecting from the start of block 0 to the start of block 100 takes out exactly 100 lines
    // with their line ends: 1050 becomes 950 and 990 becomes 890.
    c.setPosition(block(100).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QCoreApplication::processEvents();
    EXPECT_EQ(block(950).text(), QStringLiteral("inptu 1 out 2"));
    EXPECT_EQ(formatAt(block(950), 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(formatAt(block(890), 0).underlineStyle(), QTextCharFormat::WaveUnderline);
    // Block 999 is now the thousandth line. It was 1099 before, past the limit, so its colour
    // shows that lines which move up are coloured too.
    EXPECT_EQ(formatAt(block(999), 0).foreground().color(), w.codeHighlighter()->colours().keyword);
}

TEST_F(CodeEditorTest, AfterALineErrorTheCursorGoesToThatLine)
{
    const QString code = QStringLiteral("out 1\n\ninptu 2 out 3\nout 4");
    // Shown at once when the page is showing; else when it is next shown.
    for (const bool pageShowing : {false, true}) {
        // The new rig is built before the old one is destroyed. The fixture's w and editor still
        // refer to the old window, hence win and ed from here on.
        rig = std::make_unique<WindowRig>();
        ui::MainWindow& win = rig->window;
        QPlainTextEdit* ed = win.codeEditor();
        win.show();
        rig->setup.code.set(code);
        // Starts the cursor on the last line, block 3, so that a move to the faulty block 2 can be
        // told from no move at all.
        ed->moveCursor(QTextCursor::End);
        if (pageShowing) {
            // The user turns to the page while the first line runs.
            rig->onYield = [&](long n) {
                if (n == 1)
                    win.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
            };
        }
        // Ends the run after 400 yields should the faulty line not end it; the one recorded box
        // then shows that it did.
        rig->stopAfter = 400;
        QTest::mouseClick(win.runButton(), Qt::LeftButton);
        ASSERT_EQ(rig->boxes.size(), 1u);
        if (!pageShowing) {
            // While another page is showing the cursor stays where the user left it; turning to
            // the page is what moves it.
            EXPECT_EQ(ed->textCursor().blockNumber(), 3);
            win.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ed->textCursor().blockNumber(), 2) << pageShowing;
        EXPECT_EQ(ed->textCursor().positionInBlock(), 0) << pageShowing;
        EXPECT_EQ(win.focusWidget(), ed) << pageShowing;
    }
}

TEST_F(CodeEditorTest, TheStatusLineShowsTheScanRateBesideThePortWhileRunning)
{
    w.show();
    // Long enough to fill the line (a deep folder): it gives way, the window
    // keeps its width.
    PortStatus status;
    status.address = 632;
    status.backend = PortStatus::Backend::Simulated;
    status.device = QStringLiteral("/home/somebody/a/rather/deep/folder/for/the/register/files/of/the/simulated/"
                                   "ports/of/this/machine/zendrell/port-632");
    status.reason = QStringLiteral("/dev/parport0: Permission denied");
    status.fix = QStringLiteral("add your user to the group that owns /dev/parport0 (usually lp) and log in again");
    const QString portText = statusSummary(status);
    w.setPortStatus(status);
    QCoreApplication::processEvents();
    // Taken after the long status text has been laid out, as the width to be kept through the run.
    const int width = w.width();
    rig->setup.code.set(QStringLiteral("input 1 out 2"));
    QLabel* rate = w.scanRateLabel();
    QLabel* port = w.portStatusLabel();
    struct Seen {
        QString text;
        bool visible;
        bool besidePort;
    };
    std::vector<Seen> seen;
    // 100 µs a yield: ten yields, 1 ms, a scan; twice as fast after 500 ms.
    rig->onYield = [&](long n) {
        // A scan takes ten yields: at 100 µs each that is 1 ms or 1000 scans a second, at 50 µs it
        // is 500 µs or 2000. With the clock starting from zero the change comes at yield 5000, so
        // the samples fall at 400, 550 and 1100 ms.
        rig->clock.advanceNs(rig->clock.monotonicMs() < 500 ? 100'000 : 50'000);
        if (n == 4000 || n == 6000 || n == 17000) {
            // A changed label only posts a layout request. It is delivered here so that the
            // geometry read next belongs to the text read with it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Beside means that the port's label ends before the rate begins, the rate ends inside
            // the status bar, and the window's minimum width has not grown past the width it had.
            seen.push_back({rate->text(), rate->isVisible(),
                            port->isVisible() && port->geometry().right() < rate->geometry().left() &&
                                rate->geometry().right() < w.statusBar()->width() &&
                                w.minimumSizeHint().width() <= width});
        }
    };
    rig->stopAfter = 18000;
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    // The thousands are parted by a no-break space, so a plain blank in the expected text would
    // not match.
    const QString nbsp(QChar(0x00a0));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, QString()); // before the first refresh
    EXPECT_FALSE(seen[0].visible);
    EXPECT_EQ(seen[1].text, QStringLiteral("1") + nbsp + QStringLiteral("000 scans/s, last scan 1.0 ms"));
    EXPECT_TRUE(seen[1].visible);
    EXPECT_TRUE(seen[1].besidePort);
    EXPECT_EQ(seen[2].text, QStringLiteral("2") + nbsp + QStringLiteral("000 scans/s, last scan 500 \u00b5s"));
    EXPECT_TRUE(seen[2].besidePort);
    // Stopped: the rate goes, the port stays.
    EXPECT_FALSE(rate->isVisible());
    EXPECT_EQ(port->text(), portText);
    EXPECT_EQ(w.width(), width);
}

} // namespace
} // namespace zendrell::test
