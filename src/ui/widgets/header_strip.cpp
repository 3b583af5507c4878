/*
 * Lays out a strip of child widgets under the numbers of a fixed-pitch header line. The
 * constructor makes the children and calls fitFonts, which picks fonts that keep neighbouring
 * counter displays apart; place then turns character columns into pixels and moves the children
 * there. A resize runs place alone, while a font change runs fitFonts first, as the columns depend
 * on the header's font. sizeHint and place repeat the same row arithmetic, so they have to be
 * changed together.
 */
#include "header_strip.h"

#include "clip_widget.h"
#include "ui_fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace zendrell::ui {

// The spacing is part of the layout: a number moved here must be moved in TimerColumn or
// CounterColumn too.
const QString HeaderStrip::HeaderText = QStringLiteral("      21  22  23  24     31   32  33  34");

namespace {
constexpr int Margin = 4;
// Columns of the header text where the numbers stand.
constexpr std::array<int, 5> TimerColumn{0, 6, 10, 14, 18};
// Entry 0 is unused, so that k runs from 1 as in timers_ and counters_. 31 and 32 stand five
// columns apart, the other counters four.
constexpr std::array<int, 5> CounterColumn{0, 25, 30, 34, 38};
} // namespace

HeaderStrip::HeaderStrip(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0)); // $00F0F0F0
    setPalette(pal);

    header_ = new QLabel(HeaderText, this);
    header_->setObjectName(QStringLiteral("timerCounterHeader"));
    header_->setTextFormat(Qt::PlainText);
    header_->setFocusPolicy(Qt::NoFocus);
    header_->setEnabled(false);
    QPalette hp = header_->palette();
    // A disabled label draws with the palette's disabled group, so black has to be set there to
    // show.
    hp.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    header_->setPalette(hp);

    wheel_ = new ClipWidget(ClipWidget::Kind::Wheel, this);
    wheel_->setObjectName(QStringLiteral("runWheel"));
    for (int k = 1; k <= 4; ++k) {
        auto* clip = new ClipWidget(ClipWidget::Kind::Timer, this);
        clip->setObjectName(QStringLiteral("timerClip%1").arg(20 + k));
        clip->hide();
        timers_[static_cast<std::size_t>(k)] = clip;
        auto* display = new QLineEdit(this);
        display->setObjectName(QStringLiteral("counterDisplay%1").arg(30 + k));
        display->setReadOnly(true);
        display->setFocusPolicy(Qt::NoFocus);
        display->setAlignment(Qt::AlignCenter);
        display->setFrame(false);
        display->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #808080; background: white; padding: 0px; }"));
        counters_[static_cast<std::size_t>(k)] = display;
    }
    runCaption_ = new QLabel(QStringLiteral("Run"), this);
    timersCaption_ = new QLabel(QStringLiteral("Timers"), this);
    countersCaption_ = new QLabel(QStringLiteral("Counters"), this);
    // Measures header_ and counters_[1], so it has to come after both are made.
    fitFonts();
}

// The header's face must leave room for a counter display between two
// counter columns (four characters apart): grow it until it does.
void HeaderStrip::fitFonts()
{
    const QFont base = font();
    QFont bold = boldFont(base);
    // Set before the loop below, because counterWidth measures the font of a display.
    for (int k = 1; k <= 4; ++k)
        counters_[static_cast<std::size_t>(k)]->setFont(bold);
    QFont fixed = fixedFont(true);
    if (base.pointSizeF() > 0)
        fixed.setPointSizeF(std::max(fixed.pointSizeF(), base.pointSizeF()));
    // At most 40 steps, so the loop ends with any font. With counterWidth at its least, 25, a
    // digit must be at least 27 / 4 = 6.75 pixels wide.
    for (int i = 0; i < 40; ++i) {
        if (QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('0')) * 4 >= counterWidth() + 2)
            break;
        // A font sized in pixels reports a point size of -1 and grows by whole pixels instead.
        if (fixed.pointSizeF() > 0)
            fixed.setPointSizeF(fixed.pointSizeF() + 0.5);
        else
            fixed.setPixelSize(fixed.pixelSize() + 1);
    }
    header_->setFont(fixed);
    updateGeometry();
}

double HeaderStrip::column() const
{
    return QFontMetricsF(header_->font()).horizontalAdvance(QLatin1Char('0'));
}

int HeaderStrip::counterWidth() const
{
    const QFontMetrics fm(counters_[1]->font());
    return std::max(fm.horizontalAdvance(QStringLiteral("999")) + 6, 25);
}

QSize HeaderStrip::sizeHint() const
{
    const QFontMetrics hf(header_->font());
    const QFontMetrics cf(counters_[1]->font());
    const QFontMetrics lf(font());
    // The middle of the last counter lies 39 columns in, so 41 columns and half a display leave
    // room for its right edge.
    const int width = Margin * 2 + static_cast<int>(std::ceil(column() * 41)) + counterWidth() / 2;
    const int row = std::max(17, cf.height() + 4);
    return {std::max(356, width), hf.height() + 2 + row + 2 + lf.height() + 2};
}

void HeaderStrip::resizeEvent(QResizeEvent*)
{
    place();
}

void HeaderStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        fitFonts();
        // A new font need not change the strip's size, so no resize event can be counted on to
        // move the children.
        place();
    }
    QWidget::changeEvent(event);
}

void HeaderStrip::place()
{
    const double col = column();
    const QFontMetrics hf(header_->font());
    const QFontMetrics cf(counters_[1]->font());
    const QFontMetrics lf(font());
    header_->setGeometry(Margin, 1, width() - 2 * Margin, hf.height());
    // The middle of the number that starts at column c.
    auto centre = [&](double c) { return Margin + header_->contentsMargins().left() + col * (c + 1); };
    const int rowTop = 1 + hf.height() + 2;
    const int rowHeight = std::max(17, cf.height() + 4);
    const int cw = counterWidth();
    for (int k = 1; k <= 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // For 21 at column 6, with 8-pixel columns and no contents margin, the middle is 4 + 8 * 7
        // = 60. The clip, taken as 17 pixels wide, goes to 51.5, rounded to 52.
        const double x = centre(TimerColumn[i]);
        timers_[i]->move(static_cast<int>(std::lround(x - 8.5)), rowTop + (rowHeight - 17) / 2);
        const double cx = centre(CounterColumn[i]);
        counters_[i]->setGeometry(static_cast<int>(std::lround(cx - cw / 2.0)), rowTop, cw, rowHeight);
    }
    // Column 2 is within the six blanks before 21, which keeps the wheel left of the first clip.
    const double wheelX = centre(2);
    wheel_->move(static_cast<int>(std::lround(wheelX - 8.5)), rowTop + (rowHeight - 17) / 2);
    const int captionTop = rowTop + rowHeight + 1;
    auto putCaption = [&](QLabel* label, double x) {
        const int w = lf.horizontalAdvance(label->text()) + 2;
        label->setGeometry(static_cast<int>(std::lround(x - w / 2.0)), captionTop, w, lf.height());
    };
    putCaption(runCaption_, wheelX);
    putCaption(timersCaption_, (centre(TimerColumn[1]) + centre(TimerColumn[4])) / 2);
    putCaption(countersCaption_, (centre(CounterColumn[1]) + centre(CounterColumn[4])) / 2);
}

} // namespace zendrell::ui
