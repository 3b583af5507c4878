#include "clip_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace zendrell::ui {

ClipWidget::ClipWidget(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedSize(17, 17);
    frameTimer_.setInterval(kind == Kind::Timer ? 100 : 80);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % Frames;
        update();
    });
}

void ClipWidget::play()
{
    frame_ = 0;
    frameTimer_.start();
    update();
}

void ClipWidget::stop()
{
    frameTimer_.stop();
}

void ClipWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (kind_ == Kind::Timer)
        paintTimer(p, r);
    else
        paintWheel(p, r);
}

// A clock face with a hand that goes round once per cycle of frames.
void ClipWidget::paintTimer(QPainter& p, const QRectF& r) const
{
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(r);
    const QPointF c = r.center();
    const double radius = r.width() / 2;
    // Twelve ticks; the one at the hand's position marked.
    for (int i = 0; i < Frames; ++i) {
        const double a = 2 * M_PI * i / Frames;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(c + dir * (radius * 0.78), c + dir * (radius * 0.95));
    }
    // The elapsed part of the cycle as a pale sector.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 200));
    const QRectF inner = r.adjusted(2, 2, -2, -2);
    p.drawPie(inner, 90 * 16, -360 * 16 * frame_ / Frames);
    const double a = 2 * M_PI * frame_ / Frames;
    p.setPen(QPen(QColor(200, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(std::sin(a), -std::cos(a)) * (radius * 0.75));
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 1.2, 1.2);
}

// A wheel with four spokes turning one step per frame.
void ClipWidget::paintWheel(QPainter& p, const QRectF& r) const
{
    const QPointF c = r.center();
    const double radius = r.width() / 2;
    p.setPen(QPen(QColor(30, 30, 120), 1.6));
    p.setBrush(QColor(210, 220, 255));
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const double step = (M_PI / 2) / 3; // four spokes: a quarter turn repeats
    const double a0 = step * (frame_ % 3);
    p.setPen(QPen(QColor(30, 30, 120), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const double a = a0 + i * M_PI / 2;
        p.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * (radius - 1));
    }
    p.setBrush(QColor(30, 30, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 1.8, 1.8);
}

} // namespace zendrell::ui
