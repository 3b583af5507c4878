#pragma once

#include <QSpinBox>

namespace zendrell::ui {

// The on-for minutes box of a daily event. Its text is what counts: any run
// of digits may be typed, out of range too, and a value outside the range is
// brought into it when the box loses the focus. It does not select its text
// when it gets the focus.
class MinutesBox final : public QSpinBox {
    Q_OBJECT
public:
    explicit MinutesBox(QWidget* parent = nullptr);

    // The edit inside the box (the arrows are the box's own).
    QLineEdit* textPart() const { return lineEdit(); }
    // QSpinBox rewrites its text from its value when the step changes; the
    // step changes while the user types, so the typed text is kept.
    void setStep(int step);
    // Value and text both become `value`, also where the box held that value
    // already under another text (digits beyond the range).
    void showValue(int value);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace zendrell::ui
