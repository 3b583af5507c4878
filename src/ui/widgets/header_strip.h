#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace zendrell::ui {

class ClipWidget;

// The timer and counter strip under the event log: the header line
// with the four timer clips under 21-24, the four counter displays under
// 31-34, the run wheel at its left end and the captions "Run", "Timers" and
// "Counters" under the three groups. The children are placed under the
// columns of the header's fixed-pitch text, so they line up with any font.
class HeaderStrip final : public QWidget {
    Q_OBJECT
public:
    static const QString HeaderText;

    explicit HeaderStrip(QWidget* parent = nullptr);

    QLabel* header() const { return header_; }
    ClipWidget* timerClip(int k) const { return timers_[static_cast<std::size_t>(k)]; }
    QLineEdit* counterDisplay(int k) const { return counters_[static_cast<std::size_t>(k)]; }
    ClipWidget* runWheel() const { return wheel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitFonts();
    void place();
    double column() const;
    int counterWidth() const;

    QLabel* header_;
    std::array<ClipWidget*, 5> timers_{};
    std::array<QLineEdit*, 5> counters_{};
    ClipWidget* wheel_;
    QLabel* runCaption_;
    QLabel* timersCaption_;
    QLabel* countersCaption_;
};

} // namespace zendrell::ui
