/*
 * Shows a ladder diagram as a zoomable widget in which one rung can be selected by mouse or
 * keyboard. The diagram, the zoom and the widget's font feed a LadderGeometry, which sizes the
 * widget, bounds the repaints and turns a mouse height into a rung. A change of shape, zoom or
 * font goes through relayout(), which replaces that geometry, while a diagram of the same shape
 * repaints just the rungs that differ. User selection goes through selectRung(), which scrolls the
 * rung into sight and emits its line.
 */
#include "ladder_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>
#include <algorithm>

namespace zendrell::ui {

LadderView::LadderView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ladderView"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background, so the painting has to cover the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Makes the first geometry: sizeHint(), painting and the mouse handlers dereference it without
    // a check.
    relayout();
}

LadderView::~LadderView() = default;

QFont LadderView::drawingFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * zoom_);
    return f;
}

void LadderView::relayout()
{
    // Replaced first, because sizeHint() reads the new geometry for the resize below.
    geometry_ = std::make_unique<LadderGeometry>(diagram_, drawingFont());
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize LadderView::sizeHint() const
{
    return {geometry_->width(), std::max(geometry_->height(), 1)};
}

void LadderView::setDiagram(LadderDiagram diagram)
{
    if (diagram == diagram_)
        return;
    // std::equal reads as many rungs from the shown diagram as the new one has, so the count must
    // be compared before it.
    const bool sameShape = diagram.rungs.size() == diagram_.rungs.size() && diagram.coilColumn == diagram_.coilColumn
                           && std::equal(diagram.rungs.begin(), diagram.rungs.end(), diagram_.rungs.begin(),
                                         [](const LadderRung& a, const LadderRung& b) {
                                             return a.rows == b.rows && a.caption.size() == b.caption.size();
                                         })
                           && diagram.trailingCaption.size() == diagram_.trailingCaption.size();
    if (sameShape && diagram.live == diagram_.live) {
        // Only the rungs that changed are painted again; the geometry
        // (which refers to the diagram) stays as it is.
        for (std::size_t i = 0; i < diagram.rungs.size(); ++i)
            if (!(diagram.rungs[i] == diagram_.rungs[i]))
                update(geometry_->rungRect(i));
        // update() only queues a paint event, so the rungs marked above are drawn later, from the
        // diagram moved in here.
        diagram_ = std::move(diagram);
        return;
    }
    diagram_ = std::move(diagram);
    // With rung 7 selected and five rungs left, the selection falls back to rung 4; without rungs
    // it becomes -1. No signal goes out.
    if (selected_ >= static_cast<int>(diagram_.rungs.size()))
        selected_ = diagram_.rungs.empty() ? -1 : static_cast<int>(diagram_.rungs.size()) - 1;
    relayout();
}

void LadderView::setZoom(double zoom)
{
    // Clamped before the comparison: at 4.0, a step of 1.25 asks for 5.0, comes back to 4.0 and
    // changes nothing.
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    relayout();
    showSelected();
    emit zoomChanged(zoom_);
}

int LadderView::rungOfLine(int line) const
{
    for (std::size_t i = 0; i < diagram_.rungs.size(); ++i)
        if (diagram_.rungs[i].line == line)
            return static_cast<int>(i);
    return -1;
}

void LadderView::selectRung(int rung)
{
    if (diagram_.rungs.empty())
        return;
    // The key handlers rely on this clamp: Up on rung 0 asks for -1 and stays on 0.
    rung = std::clamp(rung, 0, static_cast<int>(diagram_.rungs.size()) - 1);
    if (rung != selected_) {
        selected_ = rung;
        update();
    }
    showSelected();
    emit lineSelected(diagram_.rungs[static_cast<std::size_t>(rung)].line);
}

void LadderView::showSelected()
{
    if (selected_ < 0)
        return;
    // Inside a scroll area the selected rung is brought into sight.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QRect r = geometry_->rungRect(static_cast<std::size_t>(selected_));
            // Asks for the centre with half the height as margin: a rung from 100 to 179 becomes
            // 139 with 40 pixels either way.
            area->ensureVisible(r.left() + 1, r.center().y(), 0, r.height() / 2);
            break;
        }
    }
}

void LadderView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const LadderStyle style = LadderStyle::forPalette(palette(), drawingFont());
    paintLadder(p, diagram_, *geometry_, style, selected_, event->rect());
}

void LadderView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int rung = geometry_->rungAt(event->position().toPoint().y());
    if (rung >= 0)
        selectRung(rung);
}

void LadderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int rung = geometry_->rungAt(event->position().toPoint().y());
    if (rung >= 0) {
        selectRung(rung);
        emit lineActivated(diagram_.rungs[static_cast<std::size_t>(rung)].line);
    }
}

void LadderView::keyPressEvent(QKeyEvent* event)
{
    const int last = static_cast<int>(diagram_.rungs.size()) - 1;
    // Reckons two rows to a rung: 600 pixels with rows of 40 make a page of 7 rungs. The inner
    // max() prevents division by zero, the outer one a page of none.
    const int page = std::max(1, (parentWidget() ? parentWidget()->height() : height()) / std::max(1, geometry_->rowHeight() * 2));
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        selectRung(selected_ < 0 ? 0 : selected_ - 1);
        return;
    case Qt::Key_Down:
        selectRung(selected_ < 0 ? 0 : selected_ + 1);
        return;
    case Qt::Key_PageUp:
        selectRung(std::max(0, selected_ - page));
        return;
    case Qt::Key_PageDown:
        selectRung(std::min(last, selected_ + page));
        return;
    case Qt::Key_Home:
        selectRung(0);
        return;
    case Qt::Key_End:
        selectRung(last);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ >= 0)
            emit lineActivated(diagram_.rungs[static_cast<std::size_t>(selected_)].line);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ctrl || event->key() == Qt::Key_Plus) {
            zoomBy(1.25);
            return;
        }
        break;
    case Qt::Key_Minus:
        zoomBy(0.8);
        return;
    case Qt::Key_0:
        if (ctrl) {
            setZoom(1.0);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void LadderView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
        // Accepted, so that a surrounding scroll area does not scroll as well.
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void LadderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

} // namespace zendrell::ui
