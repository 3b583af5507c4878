#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QFrame;
class QVBoxLayout;

namespace zendrell {
class EventLog;
}

namespace zendrell::ui {

class EventLogView;
class HeaderStrip;
class Lamp;

// The " Controller " page: the yellow input and output panels with their
// lamps and labels, the event log, the timer and counter strip, and the
// "  Outputs Disabled  " label.
class ControllerPage final : public QWidget {
    Q_OBJECT
public:
    ControllerPage(const EventLog& log, QWidget* parent = nullptr);

    Lamp* inputLamp(int n) const { return inLamps_[static_cast<std::size_t>(n)]; }
    Lamp* outputLamp(int n) const { return outLamps_[static_cast<std::size_t>(n)]; }
    QLabel* inputLabel(int n) const { return inLabels_[static_cast<std::size_t>(n)]; }
    QLabel* outputLabel(int n) const { return outLabels_[static_cast<std::size_t>(n)]; }
    EventLogView* logView() const { return log_; }
    HeaderStrip* strip() const { return strip_; }
    QLabel* outputsDisabledLabel() const { return outputsDisabled_; }

    void setInputLamps(std::uint8_t bits);
    void setOutputLamps(std::uint8_t bits);
    // Shows a caption, cut with "…" where it is wider than its fixed place;
    // its hover hint holds it whole.
    void setInputCaption(int n, const QString& text);
    void setOutputCaption(int n, const QString& text);
    // Paints one label's background.
    void setInputLabelColour(int n, const QColor& colour);
    void setOutputLabelColour(int n, const QColor& colour);

    // Room for another widget across the foot of the page (the simulated
    // port's switches).
    void addBelow(QWidget* widget);

private:
    QFrame* makePanel(int rows, std::array<Lamp*, 9>& lamps, std::array<QLabel*, 9>& labels, const QString& lampName,
                      const QString& labelName);

    std::array<Lamp*, 9> inLamps_{};
    std::array<Lamp*, 9> outLamps_{};
    std::array<QLabel*, 9> inLabels_{};
    std::array<QLabel*, 9> outLabels_{};
    EventLogView* log_;
    HeaderStrip* strip_;
    QLabel* outputsDisabled_;
    QVBoxLayout* page_;
    QVBoxLayout* leftColumn_;
};

} // namespace zendrell::ui
