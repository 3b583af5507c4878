/*
 * Supplies the Quick Help text and a text view that shows it. The text is a fixed list of lines
 * whose columns are made with a mix of tabs and spaces, so they line up only in a fixed-pitch font
 * with tab stops eight characters apart. The view's constructor sets both and then loads the lines
 * once; nothing here changes them afterwards.
 */
#include "quick_help.h"

#include "ui/widgets/ui_fonts.h"

#include <QFontMetricsF>

namespace zendrell::ui {

QStringList quickHelpLines()
{
    // The empty strings are blank lines on the page, including the three at the end.
    return {
        QStringLiteral(""),
        QStringLiteral("out    1 to out    8     real outputs to the parallel port."),
        QStringLiteral("out    9 to out   15\t latching outputs for virtual inputs 9 - 15."),
        QStringLiteral("out   21 to out   24\t outputs to start 0 - 65,500 mSec Timers."),
        QStringLiteral("out   31 to out   34\t outputs to increment 0 - 999 Counters."),
        QStringLiteral("out   41 to out   44\t outputs to Reset Counters to preset values."),
        QStringLiteral("out   51 to out   55\t outputs to display messages in 'log' window."),
        QStringLiteral("out   91\t\t output to play any selected .wav file."),
        QStringLiteral(""),
        QStringLiteral("input  1 to input  5\t real inputs from the parallel port."),
        QStringLiteral("input  6 to input  8\t virtual inputs from real outputs 6 - 8."),
        QStringLiteral("input  9 to input 15\t virtual inputs from latching outputs 9 - 15."),
        QStringLiteral(""),
        QStringLiteral("input 21 to input 24     inputs from Timers when timed out."),
        QStringLiteral("input 31 to input 34\t inputs from Counters when preset count reached."),
        QStringLiteral(""),
        QStringLiteral("input 61 to input 68\t inputs from Date/time timers with separate On"),
        QStringLiteral("                         and Off  dates & times."),
        QStringLiteral(""),
        QStringLiteral("input 71 to input 78\t inputs from Daily repeating timers adjustable"),
        QStringLiteral("\t\t    \t for any time (and length of time) from 00:00"),
        QStringLiteral("\t\t    \t up to 23:59."),
        QStringLiteral(""),
        QStringLiteral("input 99\t    \t Flashing input adjustable from 0 - 65,000mSec."),
        QStringLiteral(""),
        QStringLiteral(""),
        QStringLiteral(""),
    };
}

QuickHelpView::QuickHelpView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("quickHelp"));
    setReadOnly(true);
    // Set before the tab stops, which are measured from the width of a space in this font.
    setFont(fixedFont(true));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops every eight columns, as the text was laid out for.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * 8);
    // A changed copy of the palette: the view sees the two colours only through setPalette(). The
    // text is black whatever the desktop's theme, because a light theme text would be lost on the
    // pale base.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xBB)); // $00BBFFFF
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setPlainText(quickHelpLines().join(QLatin1Char('\n')));
}

} // namespace zendrell::ui
