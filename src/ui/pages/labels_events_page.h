#pragma once

#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace zendrell {
class Session;
}

namespace zendrell::ui {

// The "Labels && Events" page: the five input and eight output label fields with the two colour buttons, the "Event Text" group with the five
// message texts of outputs 51-55, and the sound file of output 91 with its
// "&Browse" and test-play buttons.
class LabelsEventsPage final : public QWidget {
    Q_OBJECT
public:
    LabelsEventsPage(Session& session, QWidget* parent = nullptr);

    QLineEdit* inputLabel(int n) const { return inputs_[static_cast<std::size_t>(n)]; }
    QLineEdit* outputLabel(int n) const { return outputs_[static_cast<std::size_t>(n)]; }
    QLineEdit* message(int k) const { return messages_[static_cast<std::size_t>(k)]; }
    QLineEdit* soundFile() const { return wav_; }
    QPushButton* browseButton() const { return browse_; }
    QToolButton* playButton() const { return play_; }
    QPushButton* inputColourButton() const { return inColour_; }
    QPushButton* outputColourButton() const { return outColour_; }

signals:
    void inputColourClicked();
    void outputColourClicked();

private:
    Session& session_;
    std::array<QLineEdit*, 6> inputs_{};
    std::array<QLineEdit*, 9> outputs_{};
    std::array<QLineEdit*, 6> messages_{};
    QLineEdit* wav_;
    QPushButton* browse_;
    QToolButton* play_;
    QPushButton* inColour_;
    QPushButton* outColour_;
};

} // namespace zendrell::ui
