#pragma once

#include "ladder_diagram.h"
#include "ladder_painter.h"

#include <QWidget>
#include <memory>

namespace zendrell::ui {

// The rungs, drawn at a zoom, one of them selected. A click or the arrow keys
// select a rung, a double-click or Enter takes its line; Ctrl with the wheel,
// +, - or 0 zooms.
class LadderView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.5;
    static constexpr double MaxZoom = 4.0;

    explicit LadderView(QWidget* parent = nullptr);
    ~LadderView() override;

    // Repaints only when the diagram differs from the one shown.
    void setDiagram(LadderDiagram diagram);
    const LadderDiagram& diagram() const { return diagram_; }
    const LadderGeometry& geometry() const { return *geometry_; }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomBy(double factor) { setZoom(zoom_ * factor); }

    // The selected rung, or -1; selecting tells the rung's line.
    int selectedRung() const { return selected_; }
    void selectRung(int rung);
    // The rung that shows line `line` (from 0), or -1.
    int rungOfLine(int line) const;

    QSize sizeHint() const override;
    // The font the rungs are drawn in at this zoom.
    QFont drawingFont() const;

signals:
    void lineSelected(int line);
    void lineActivated(int line);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void showSelected();

    LadderDiagram diagram_;
    std::unique_ptr<LadderGeometry> geometry_;
    double zoom_ = 1.0;
    int selected_ = -1;
};

} // namespace zendrell::ui
