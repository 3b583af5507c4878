#pragma once

#include "trace/trace_recorder.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace zendrell::ui {

// The trace drawn as a logic analyser draws it: one row per chosen signal
// with its name and its value at the cursor on the left, the time axis on
// top, a line that steps at each change (a count written in its steps).
// The mouse: a click places the cursor, a right click (or a shift click) the
// second cursor, a drag pans, the wheel zooms about the pointer (pans with
// shift). The keys: + and - zoom, the arrows pan, End follows the run again.
// While following, the right edge is now; any pan or zoom back in time
// stops following.
class TraceView final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        int signal;
        QString name; // "in1  Start button"
    };

    explicit TraceView(const TraceRecorder& trace, QWidget* parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

    // Time as microseconds from the trace's time zero.
    std::int64_t nowUs() const;
    // The time at a pixel of the view, and back.
    std::int64_t timeAt(int x) const;
    int xOf(std::int64_t us) const;
    int rowTop(int row) const { return AxisHeight + row * RowHeight; }

    std::optional<std::int64_t> cursor() const { return cursor_; }
    std::optional<std::int64_t> secondCursor() const { return second_; }
    void setCursor(std::optional<std::int64_t> us);
    void setSecondCursor(std::optional<std::int64_t> us);
    // The signal's value at a time (the last change at or before it).
    std::int32_t valueAt(int signal, std::int64_t us) const;

    bool following() const { return following_; }
    void setFollowing(bool on);
    double usPerPixel() const { return usPerPixel_; }
    // Zooms by a factor (above 1 shows more time) about a pixel.
    void zoom(double factor, int aboutX);
    void pan(std::int64_t us);
    // Shows this stretch of time across the view; following stops.
    void showSpan(std::int64_t fromUs, std::int64_t toUs);
    std::int64_t leftUs() const { return leftUs_; }
    // The trace was cleared: cursors go, the view follows from zero.
    void traceCleared();
    // Moves the view on while following; repaints.
    void refresh();

    static constexpr int NameWidth = 190;
    static constexpr int AxisHeight = 24;
    static constexpr int RowHeight = 22;

signals:
    void cursorsChanged();
    void followingChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int plotWidth() const { return std::max(1, width() - NameWidth); }
    void stopFollowing();
    void paintAxis(QPainter& p);
    void paintRows(QPainter& p);

    const TraceRecorder& trace_;
    std::vector<Row> rows_;
    std::int64_t leftUs_ = 0;
    double usPerPixel_ = 10'000.0; // 10 ms a pixel: some seconds in sight
    bool following_ = true;
    std::optional<std::int64_t> cursor_;
    std::optional<std::int64_t> second_;
    std::optional<QPoint> dragFrom_;
    std::int64_t dragLeftUs_ = 0;
    bool dragged_ = false;
};

// "12.314 s", "1.002 ms", "250 µs": a time for people.
// The unit fits the larger of the time and the scale, so that an axis's ticks
// share one unit (its 0 among seconds reads "0.000 s").
QString traceTimeText(std::int64_t us, std::int64_t scaleUs = 0);

} // namespace zendrell::ui
