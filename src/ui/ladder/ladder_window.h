#pragma once

#include "ladder_view.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace zendrell {
class Controller;
struct SetupFields;
}

namespace zendrell::ui {

// View → Ladder...: the program as ladder rungs. While a run goes on the
// wires with power and the true contacts show in the lamp colour, ten times
// a second while the window shows; a rung chosen selects its line in the
// code. The drawing exports as SVG.
class LadderWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 100;

    LadderWindow(const Controller& controller, const SetupFields& fields, QWidget* parent = nullptr);

    LadderView* view() const { return view_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* stateLabel() const { return state_; }
    // The drawing anew from the code, the labels and (during a run) the points.
    void refresh();
    // Writes the whole drawing as SVG, dark on white; the error, or empty.
    QString exportSvg(const QString& path) const;
    // The SVG document itself.
    QByteArray svg() const;

signals:
    // A rung was selected (click, arrow keys) / taken (double-click, Enter).
    void lineSelected(int line);
    void lineActivated(int line);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void chooseExportFile();
    // What the idle drawing depends on has changed since it was drawn.
    unsigned idleSignature() const;

    const Controller& controller_;
    const SetupFields& fields_;
    LadderView* view_;
    QScrollArea* scroll_;
    QLabel* state_;
    QTimer live_;
    bool drawnLive_ = false;
    unsigned drawnSignature_ = 0;
    bool drawn_ = false;
};

} // namespace zendrell::ui
