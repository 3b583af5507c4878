/*
 * Draws recorded signal changes as rows over a time axis and turns mouse and keys into panning,
 * zooming and cursor moves. The time at the plot's left edge (leftUs_) and the scale (usPerPixel_)
 * fix where a time lands, and painting reads the recorder afresh through them. While following_ is
 * set, refresh() works leftUs_ out again from the clock, so a move back in time has to end
 * following or the next refresh undoes it. The recorder is held by reference and must outlive the
 * view.
 */
#include "trace_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace zendrell::ui {

// The unit comes from the larger magnitude, the number from `us` alone: 250 with a scale of 1000
// gives "0.250 ms", and 250 with no scale "250 µs". Taking the absolute value lets a negative time
// choose its unit by size too.
QString traceTimeText(std::int64_t us, std::int64_t scaleUs)
{
    const double a = std::max(std::abs(static_cast<double>(us)), static_cast<double>(scaleUs));
    if (a >= 1e6)
        return QStringLiteral("%1 s").arg(static_cast<double>(us) / 1e6, 0, 'f', 3);
    if (a >= 1e3)
        return QStringLiteral("%1 ms").arg(static_cast<double>(us) / 1e3, 0, 'f', 3);
    return QStringLiteral("%1 µs").arg(us);
}

TraceView::TraceView(const TraceRecorder& trace, QWidget* parent) : QWidget(parent), trace_(trace)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(NameWidth + 200, AxisHeight + 4 * RowHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TraceView::setRows(std::vector<Row> rows)
{
    rows_ = std::move(rows);
    // Three rows need 24 + 3 * 22 + 2 = 92 pixels; a scroll area around the view scrolls once it
    // is lower than that.
    setMinimumHeight(AxisHeight + static_cast<int>(rows_.size()) * RowHeight + 2);
    update();
}

std::int64_t TraceView::nowUs() const
{
    return (trace_.clock().monotonicNs() - trace_.originNs()) / 1000;
}

std::int64_t TraceView::timeAt(int x) const
{
    // With leftUs_ at 0 and 10,000 µs a pixel, x = 290 is 100 pixels into the plot and gives
    // 1,000,000 µs; xOf turns that back into 290. A pixel in the name column gives a time before
    // leftUs_.
    return leftUs_ + std::llround((x - NameWidth) * usPerPixel_);
}

int TraceView::xOf(std::int64_t us) const
{
    return NameWidth + static_cast<int>(std::lround(static_cast<double>(us - leftUs_) / usPerPixel_));
}

void TraceView::setCursor(std::optional<std::int64_t> us)
{
    cursor_ = us;
    emit cursorsChanged();
    update();
}

void TraceView::setSecondCursor(std::optional<std::int64_t> us)
{
    second_ = us;
    emit cursorsChanged();
    update();
}

// Starts from the value held before the oldest change kept, so a signal without a kept change
// still has an answer. Stopping at the first later change relies on the recorder holding its
// changes in time order. Times are cut to whole microseconds before comparing, as in the painting.
std::int32_t TraceView::valueAt(int signal, std::int64_t us) const
{
    std::int32_t v = trace_.valueAtBegin(signal);
    for (std::uint64_t s = trace_.begin(); s < trace_.end(); ++s) {
        const TraceChange& c = trace_.at(s);
        if ((c.timeNs - trace_.originNs()) / 1000 > us)
            break;
        if (c.signal == signal)
            v = c.value;
    }
    return v;
}

void TraceView::setFollowing(bool on)
{
    // Ends the round trip with a button that is wired both ways: the call that comes back finds
    // the state already set.
    if (on == following_)
        return;
    following_ = on;
    emit followingChanged(on);
    refresh();
}

void TraceView::stopFollowing()
{
    setFollowing(false);
}

void TraceView::refresh()
{
    // A plot 800 pixels wide at 10,000 µs a pixel starts 8 s before now. Two seconds into a trace
    // that is -6 s, so time zero lies inside the plot.
    if (following_)
        leftUs_ = nowUs() - std::llround(plotWidth() * usPerPixel_);
    update();
}

void TraceView::zoom(double factor, int aboutX)
{
    // The time under aboutX is read before the scale changes, then the left edge is solved so that
    // it stays under that pixel. From leftUs_ 0 at 10,000 µs a pixel, factor 0.5 about x = 290
    // holds 1,000,000 µs in place and moves the left edge to 500,000.
    const std::int64_t about = timeAt(aboutX);
    usPerPixel_ = std::clamp(usPerPixel_ * factor, 0.05, 1e7);
    leftUs_ = about - std::llround((aboutX - NameWidth) * usPerPixel_);
    // Zooming while following keeps the right edge at now.
    if (following_)
        refresh();
    update();
}

void TraceView::pan(std::int64_t us)
{
    leftUs_ += us;
    // Only a move back in time ends following. A move forward while following lasts until the next
    // refresh puts the right edge back at now.
    if (us < 0)
        stopFollowing();
    update();
}

void TraceView::showSpan(std::int64_t fromUs, std::int64_t toUs)
{
    stopFollowing();
    // The lower bound also covers an empty or reversed span, which would otherwise give a zero or
    // negative scale.
    usPerPixel_ = std::max(0.05, static_cast<double>(toUs - fromUs) / plotWidth());
    leftUs_ = fromUs;
    update();
}

void TraceView::traceCleared()
{
    cursor_.reset();
    second_.reset();
    emit cursorsChanged();
    // Set directly so that setFollowing(true) sees a change even when the view was following
    // already; otherwise it would return early, without the signal and the refresh.
    following_ = false;
    setFollowing(true);
}

void TraceView::resizeEvent(QResizeEvent*)
{
    // The plot's width decides the left edge while following, so a new width needs it worked out
    // again.
    refresh();
}

void TraceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The order is the layering: the rows go over the grid lines of the axis, and the cursors over
    // both.
    paintAxis(p);
    paintRows(p);
    // The cursors: the first solid, the second dashed.
    const std::pair<std::optional<std::int64_t>, Qt::PenStyle> cursors[] = {{cursor_, Qt::SolidLine}, {second_, Qt::DashLine}};
    for (const auto& [at, style] : cursors) {
        if (!at)
            continue;
        const int x = xOf(*at);
        if (x < NameWidth || x > width())
            continue;
        p.setPen(QPen(QColor(200, 0, 0), 1, style));
        p.drawLine(x, 0, x, height());
    }
}

void TraceView::paintAxis(QPainter& p)
{
    p.setPen(Qt::black);
    p.drawLine(NameWidth, AxisHeight - 1, width(), AxisHeight - 1);
    // A tick step of 1, 2 or 5 times a power of ten, some 100 pixels apart.
    const double span = 100 * usPerPixel_;
    // At 3,000 µs a pixel the span is 300,000 and the power 100,000; 1 and 2 times that fall
    // short, so the step is 500,000 µs, about 167 pixels. The factor 10 serves spans above five
    // times the power.
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= span) {
            step = m * power;
            break;
        }
    }
    const auto stepUs = std::max<std::int64_t>(1, std::llround(step));
    // Division cuts towards zero. With a step of 1 s, a left edge at 2.3 s starts at 2 s, which is
    // skipped below as left of the plot; one at -2.3 s starts at -2 s, already the first tick in
    // sight.
    std::int64_t t = (leftUs_ / stepUs) * stepUs;
    const std::int64_t right = timeAt(width());
    const QFontMetrics fm(font());
    for (; t <= right; t += stepUs) {
        const int x = xOf(t);
        if (x < NameWidth)
            continue;
        p.setPen(QColor(220, 220, 220));
        p.drawLine(x, AxisHeight, x, height());
        p.setPen(Qt::black);
        p.drawLine(x, AxisHeight - 6, x, AxisHeight - 1);
        p.drawText(x + 3, AxisHeight - 8, traceTimeText(t, stepUs));
    }
}

// Carries the level last reached for each signal (value) and the x each row is drawn up to
// (lastX). A change draws the old level up to its own x, then the edge, and moves both on. A
// signal going 0 to 1 at x = 300 and back at 320 gets a low line to 300 and a high one to 320; the
// closing loop draws the rest.
void TraceView::paintRows(QPainter& p)
{
    const std::int64_t left = leftUs_;
    const std::int64_t right = timeAt(width());
    const std::int64_t at = cursor_.value_or(nowUs());
    const QFontMetrics fm(font());
    // One pass over the changes kept: each row's value at the left edge,
    // then its steps in sight.
    std::vector<int> rowOf(TraceSignalCount, -1);
    // Maps a signal to its row, -1 when it is not shown. The signal is used as an index, so it
    // must lie from 0 to TraceSignalCount - 1; were one listed twice, only the later row would get
    // its steps.
    for (std::size_t r = 0; r < rows_.size(); ++r)
        rowOf[static_cast<std::size_t>(rows_[r].signal)] = static_cast<int>(r);
    // Two values per signal: `value` is the level at the point drawn so far, `shown` the one at
    // the cursor, which may lie outside the stretch in sight.
    std::vector<std::int32_t> value(TraceSignalCount), shown(TraceSignalCount);
    std::vector<int> lastX(rows_.size(), NameWidth);
    for (int s = 0; s < TraceSignalCount; ++s)
        value[static_cast<std::size_t>(s)] = shown[static_cast<std::size_t>(s)] = trace_.valueAtBegin(s);
    // The trace starts where the oldest change kept is (or at time zero).
    const std::int64_t startUs = trace_.dropped() && trace_.begin() < trace_.end()
                                     ? (trace_.at(trace_.begin()).timeNs - trace_.originNs()) / 1000
                                     : 0;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        lastX[r] = std::max(NameWidth, xOf(startUs));

    auto levelY = [](int row, std::int32_t v) {
        const int top = AxisHeight + row * RowHeight;
        return v ? top + 4 : top + RowHeight - 5;
    };
    auto drawSpan = [&](int row, int x0, int x1, std::int32_t v) {
        const int signal = rows_[static_cast<std::size_t>(row)].signal;
        x0 = std::max(x0, NameWidth);
        x1 = std::min(x1, width());
        if (x1 < x0)
            return;
        // A count is a band between two lines with its number inside, left out where it does not
        // fit. As x0 is already clipped, the number of a band that began earlier stands at the
        // plot's left edge.
        if (traceSignalIsCount(signal)) {
            const int top = AxisHeight + row * RowHeight + 4, bottom = top + RowHeight - 9;
            p.setPen(QColor(0, 90, 160));
            p.drawLine(x0, top, x1, top);
            p.drawLine(x0, bottom, x1, bottom);
            const QString text = QString::number(v);
            if (fm.horizontalAdvance(text) + 6 < x1 - x0)
                p.drawText(QRect(x0 + 3, top, x1 - x0 - 3, bottom - top), Qt::AlignVCenter | Qt::AlignLeft, text);
        } else {
            p.setPen(QPen(QColor(0, 130, 0), v ? 2 : 1));
            const int y = levelY(row, v);
            p.drawLine(x0, y, x1, y);
        }
    };
    for (std::uint64_t s = trace_.begin(); s < trace_.end(); ++s) {
        const TraceChange& c = trace_.at(s);
        const std::int64_t us = (c.timeNs - trace_.originNs()) / 1000;
        // Comes before the tests against the edges, so that the name column is right for a cursor
        // out of sight too.
        if (us <= at)
            shown[c.signal] = c.value;
        const int row = rowOf[c.signal];
        if (row < 0)
            continue;
        // Changes before the left edge draw nothing; they only settle the level with which the row
        // enters the plot.
        if (us < left) {
            value[c.signal] = c.value;
            continue;
        }
        if (us > right)
            continue; // still read on for the values at the cursor
        const int x = xOf(us);
        const auto r = static_cast<std::size_t>(row);
        drawSpan(row, lastX[r], x, value[c.signal]);
        if (!traceSignalIsCount(c.signal)) {
            p.setPen(QColor(0, 130, 0));
            p.drawLine(x, levelY(row, value[c.signal]), x, levelY(row, c.value));
        } else {
            p.setPen(QColor(0, 90, 160));
            p.drawLine(x, AxisHeight + row * RowHeight + 4, x, AxisHeight + row * RowHeight + RowHeight - 5);
        }
        value[c.signal] = c.value;
        lastX[r] = x;
    }
    // The last level is drawn no further than now, as nothing is known beyond it.
    const int end = std::min(width(), xOf(nowUs()));
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int signal = rows_[r].signal;
        drawSpan(static_cast<int>(r), lastX[r], end, value[static_cast<std::size_t>(signal)]);
        // The name column: the name and the value at the cursor (or now).
        const int top = rowTop(static_cast<int>(r));
        p.fillRect(0, top, NameWidth, RowHeight, r % 2 ? QColor(245, 245, 245) : QColor(235, 235, 235));
        p.setPen(Qt::black);
        p.drawText(QRect(4, top, NameWidth - 50, RowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(rows_[r].name, Qt::ElideRight, NameWidth - 54));
        p.drawText(QRect(NameWidth - 46, top, 42, RowHeight), Qt::AlignVCenter | Qt::AlignRight,
                   QString::number(shown[static_cast<std::size_t>(signal)]));
        p.setPen(QColor(225, 225, 225));
        p.drawLine(NameWidth, top + RowHeight - 1, width(), top + RowHeight - 1);
    }
}

void TraceView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() == Qt::LeftButton) {
        // A drag is measured from the press, with the left edge of that moment, so rounding does
        // not add up from move to move.
        dragFrom_ = event->position().toPoint();
        dragLeftUs_ = leftUs_;
        dragged_ = false;
    } else if (event->button() == Qt::RightButton && event->position().x() >= NameWidth) {
        setSecondCursor(timeAt(event->position().toPoint().x()));
    }
}

void TraceView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragFrom_)
        return;
    const int dx = event->position().toPoint().x() - dragFrom_->x();
    // Less than 4 pixels still counts as a click. Once past that it stays a drag, even when the
    // pointer returns to its start.
    if (std::abs(dx) < 4 && !dragged_)
        return;
    dragged_ = true;
    // Dragging 50 pixels to the right at 10,000 µs a pixel gives -500,000: the view goes back half
    // a second and following ends.
    const std::int64_t moved = std::llround(-dx * usPerPixel_);
    if (moved < 0)
        stopFollowing();
    leftUs_ = dragLeftUs_ + moved;
    update();
}

void TraceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragFrom_)
        return;
    const QPoint at = event->position().toPoint();
    // The cursor is placed at the release, when it is known that the press was no drag. A click in
    // the name column places none.
    if (!dragged_ && at.x() >= NameWidth) {
        if (event->modifiers() & Qt::ShiftModifier)
            setSecondCursor(timeAt(at.x()));
        else
            setCursor(timeAt(at.x()));
    }
    dragFrom_.reset();
}

void TraceView::wheelEvent(QWheelEvent* event)
{
    // One notch of an ordinary wheel is 120. A notch up zooms by 1 / 1.25 = 0.8, so less time is
    // in sight; with shift it pans back by 50 pixels' worth.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    if (event->modifiers() & Qt::ShiftModifier)
        pan(std::llround(-steps * 50 * usPerPixel_));
    else
        zoom(std::pow(1.25, -steps), event->position().toPoint().x());
    event->accept();
}

void TraceView::keyPressEvent(QKeyEvent* event)
{
    const int middle = NameWidth + plotWidth() / 2;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // While following, the zoom is about the right edge, where now stands; otherwise about the
        // middle of the plot.
        zoom(0.5, following_ ? width() : middle);
        break;
    case Qt::Key_Minus:
        zoom(2.0, following_ ? width() : middle);
        break;
    case Qt::Key_Left:
        pan(-std::llround(plotWidth() / 4 * usPerPixel_));
        break;
    case Qt::Key_Right:
        pan(std::llround(plotWidth() / 4 * usPerPixel_));
        break;
    case Qt::Key_Home:
        // Following has to end here, or the next refresh would move the view away from time zero.
        stopFollowing();
        leftUs_ = 0;
        update();
        break;
    case Qt::Key_End:
        setFollowing(true);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace zendrell::ui
