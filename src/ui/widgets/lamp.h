#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

namespace zendrell::ui {

// A lamp: a small filled square, red when on, silver when off.
class Lamp final : public QWidget {
    Q_OBJECT
public:
    static const QColor OnColour;  // red, 0x000000FF
    static const QColor OffColour; // silver, 0x00C0C0C0

    explicit Lamp(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override { return {9, 9}; }
    QSize minimumSizeHint() const override { return {9, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

// Lamps 1..count show the bits of a byte: lamp n is lit while bit n-1 is set.
template <std::size_t N>
void showBits(const std::array<Lamp*, N>& lamps, int count, std::uint8_t bits)
{
    for (int n = 1; n <= count; ++n)
        lamps[static_cast<std::size_t>(n)]->setOn(bits & (1u << (n - 1)));
}

} // namespace zendrell::ui
