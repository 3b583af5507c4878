#pragma once

#include <QTimer>
#include <QWidget>

namespace zendrell::ui {

// A small looping animation drawn with QPainter (crisp at any scaling): the
// timer clip of a running timer and the turning run wheel. It plays, stands
// still on its current frame, or is hidden by its owner.
class ClipWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Timer, Wheel };

    ClipWidget(Kind kind, QWidget* parent = nullptr);

    // Starts from the first frame.
    void play();
    // Keeps the current frame.
    void stop();
    bool isPlaying() const { return frameTimer_.isActive(); }
    int frame() const { return frame_; }

    static constexpr int Frames = 12;

    QSize sizeHint() const override { return {17, 17}; }
    QSize minimumSizeHint() const override { return {17, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTimer(class QPainter& p, const QRectF& r) const;
    void paintWheel(class QPainter& p, const QRectF& r) const;

    Kind kind_;
    int frame_ = 0;
    QTimer frameTimer_;
};

} // namespace zendrell::ui
