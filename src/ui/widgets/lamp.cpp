/*
 * Fills the whole widget with the colour of its state; setOn asks for a repaint only when that
 * state changes.
 */
#include "lamp.h"

#include <QPainter>

namespace zendrell::ui {

const QColor Lamp::OnColour(255, 0, 0);
const QColor Lamp::OffColour(192, 192, 192);

Lamp::Lamp(QWidget* parent) : QWidget(parent)
{
    setFixedSize(9, 9);
}

void Lamp::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), on_ ? OnColour : OffColour);
}

} // namespace zendrell::ui
