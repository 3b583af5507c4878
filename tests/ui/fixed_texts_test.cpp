/*
 * Pins the fixed wording and look of two widgets: the quick help page and the header strip with
 * the timer and counter numbers. The help text is compared line by line with a table typed out
 * separately, so a changed blank or tab in the widget fails the test. Both tests build their
 * widget directly, without a main window.
 */
#include "ui/widgets/header_strip.h"
#include "ui/dialogs/quick_help.h"
#include "ui/widgets/ui_fonts.h"

#include <QFontInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// Typed out character by character; \t is one tab.
const char* const QuickHelp[27] = {
    "",
    "out    1 to out    8     real outputs to the parallel port.",
    "out    9 to out   15\t latching outputs for virtual inputs 9 - 15.",
    "out   21 to out   24\t outputs to start 0 - 65,500 mSec Timers.",
    "out   31 to out   34\t outputs to increment 0 - 999 Counters.",
    "out   41 to out   44\t outputs to Reset Counters to preset values.",
    "out   51 to out   55\t outputs to display messages in 'log' window.",
    "out   91\t\t output to play any selected .wav file.",
    "",
    "input  1 to input  5\t real inputs from the parallel port.",
    "input  6 to input  8\t virtual inputs from real outputs 6 - 8.",
    "input  9 to input 15\t virtual inputs from latching outputs 9 - 15.",
    "",
    "input 21 to input 24     inputs from Timers when timed out.",
    "input 31 to input 34\t inputs from Counters when preset count reached.",
    "",
    "input 61 to input 68\t inputs from Date/time timers with separate On",
    "                         and Off  dates & times.",
    "",
    "input 71 to input 78\t inputs from Daily repeating timers adjustable",
    "\t\t    \t for any time (and length of time) from 00:00",
    "\t\t    \t up to 23:59.",
    "",
    "input 99\t    \t Flashing input adjustable from 0 - 65,000mSec.",
    "",
    "",
    "",
};

TEST(FixedTexts, QuickHelpPageHoldsItsTwentySevenLinesExactly)
{
    ui::QuickHelpView view;
    // Empty parts are kept, so the three blank lines at the end count towards the 27, and one more
    // newline would give 28.
    const QStringList shown = view.toPlainText().split(QLatin1Char('\n'));
    // Stops on a wrong count, because the loop reads shown[0] to shown[26].
    ASSERT_EQ(shown.size(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(shown[i], QString::fromLatin1(QuickHelp[i])) << "line " << i + 1;
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_TRUE(view.font().bold());
    // QFontInfo reports the font actually matched on this machine, so a proportional substitute
    // fails even if a fixed-pitch one was requested.
    EXPECT_TRUE(QFontInfo(view.font()).fixedPitch());
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xBB));
}

TEST(FixedTexts, HeaderLineOverTheTimersAndCounters)
{
    ui::HeaderStrip strip;
    const QLabel* header = strip.header();
    // The uneven gaps are part of the text: five blanks between 24 and 31, three between 31 and
    // 32, two between the others.
    EXPECT_EQ(header->text(), QStringLiteral("      21  22  23  24     31   32  33  34"));
    // The header is plain lettering: disabled, and out of reach of both Tab and mouse focus.
    EXPECT_FALSE(header->isEnabled());
    EXPECT_EQ(header->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(header->font().bold());
    EXPECT_TRUE(QFontInfo(header->font()).fixedPitch());
    EXPECT_EQ(strip.palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
}

} // namespace
} // namespace zendrell::test
