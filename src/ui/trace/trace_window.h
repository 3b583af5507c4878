#pragma once

#include "trace/trace_recorder.h"
#include "setup/setup_model.h"
#include "trace_view.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace zendrell::ui {

// The Trace window: what the controller's points did over time. Rows of the
// chosen points (by default the five inputs, the eight outputs and every
// other point the code names) with their labels, two cursors and the time
// between them, live following of the run, Clear and Export VCD.
class TraceWindow final : public QWidget {
    Q_OBJECT
public:
    TraceWindow(TraceRecorder& trace, const SetupFields& fields, QWidget* parent = nullptr);

    TraceView* view() const { return view_; }
    QLabel* readings() const { return readings_; }
    QMenu* pointsMenu() const { return pointsMenu_; }
    QPushButton* followButton() const { return follow_; }

    // The points shown; choosing them by hand ends the default choice.
    void showSignals(const std::vector<int>& ids);
    // Back to the default choice, which follows the code and the labels.
    void useDefaultSignals();
    std::vector<int> shownSignals() const;
    // "Cursor 12.314 s · second cursor 13.316 s · between them 1.002 s".
    QString readingsText() const;
    // Writes what the trace holds for the shown points; the error, or empty.
    QString exportVcd(const QString& path) const;
    // The rows' names again (the labels or the code changed).
    void refreshRows();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildPointsMenu();
    void chooseExportFile();

    TraceRecorder& trace_;
    const SetupFields& fields_;
    TraceView* view_;
    QLabel* readings_;
    QMenu* pointsMenu_;
    QPushButton* follow_;
    std::array<QAction*, TraceSignalCount> pointActions_{};
    bool defaultChoice_ = true;
    QTimer live_;
};

} // namespace zendrell::ui
