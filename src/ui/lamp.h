#pragma once

#include <QWidget>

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

} // namespace zendrell::ui
