#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zendrell {
class Session;
}

namespace zendrell::ui {

class Lamp;

// The "I/O Tester" page: on the left the five inputs (weights, lamps, the
// input-sense text, the bit names with their pins, the value in decimal and
// hexadecimal), on the right the eight outputs (weights, lamps, a bit button
// each, the bit names with their pins, the Decimal and Hex fields with their
// send buttons). Bit 0 is on the right. Each panel's caption names the port.
class IoTesterPage final : public QWidget {
    Q_OBJECT
public:
    explicit IoTesterPage(Session& session, QWidget* parent = nullptr);

    // n = 1-5 (inputs) or 1-8 (outputs, bit buttons); bit = 0-4 or 0-7.
    Lamp* inputLamp(int n) const { return inLamps_[static_cast<std::size_t>(n)]; }
    Lamp* outputLamp(int n) const { return outLamps_[static_cast<std::size_t>(n)]; }
    QPushButton* bitButton(int n) const { return bitButtons_[static_cast<std::size_t>(n)]; }
    QLabel* inputBitName(int bit) const { return inNames_[static_cast<std::size_t>(bit)]; }
    QLabel* outputBitName(int bit) const { return outNames_[static_cast<std::size_t>(bit)]; }
    QLabel* invertedBar() const { return bar_; }
    QLabel* inputSense() const { return sense_; }
    QLabel* decimalReadout() const { return inDecimal_; }
    QLabel* hexReadout() const { return inHex_; }
    QLineEdit* decimalField() const { return decimal_; }
    QLineEdit* hexField() const { return hex_; }
    QPushButton* sendDecimalButton() const { return sendDecimal_; }
    QPushButton* sendHexButton() const { return sendHex_; }
    QLabel* inputsCaption() const { return inCaption_; }
    QLabel* outputsCaption() const { return outCaption_; }
    QFrame* inputsPanel() const { return inPanel_; }
    QFrame* outputsPanel() const { return outPanel_; }

    // What the core tells the window.
    void setInputLamps(std::uint8_t bits);
    void setOutputLamps(std::uint8_t bits);
    void showReadout();
    void showCaptions();

private:
    QFrame* buildInputs();
    QFrame* buildOutputs();

    Session& session_;
    std::array<Lamp*, 6> inLamps_{};
    std::array<Lamp*, 9> outLamps_{};
    std::array<QPushButton*, 9> bitButtons_{};
    std::array<QLabel*, 5> inNames_{};
    std::array<QLabel*, 8> outNames_{};
    QLabel* bar_ = nullptr;
    QLabel* sense_ = nullptr;
    QLabel* inDecimal_ = nullptr;
    QLabel* inHex_ = nullptr;
    QLineEdit* decimal_ = nullptr;
    QLineEdit* hex_ = nullptr;
    QPushButton* sendDecimal_ = nullptr;
    QPushButton* sendHex_ = nullptr;
    QLabel* inCaption_ = nullptr;
    QLabel* outCaption_ = nullptr;
    QFrame* inPanel_ = nullptr;
    QFrame* outPanel_ = nullptr;
};

} // namespace zendrell::ui
