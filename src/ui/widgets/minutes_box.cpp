/*
 * Lets digits beyond the range stand while typing: validate calls them intermediate, and fixup
 * later replaces them with the maximum.
 */
#include "minutes_box.h"

#include <QLineEdit>

#include <algorithm>

namespace zendrell::ui {

MinutesBox::MinutesBox(QWidget* parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State MinutesBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid || text.isEmpty())
        return state;
    for (QChar c : text) {
        if (!c.isDigit())
            return state;
    }
    return QValidator::Intermediate; // digits beyond the range: corrected on leaving
}

void MinutesBox::fixup(QString& text) const
{
    // Digits beyond the range become the nearest end of it (the maximum;
    // a run of digits is never below 0).
    if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) {
        bool ok = false;
        // The conversion also fails for digits too long for 64 bits, which count as above the
        // maximum. With a maximum of 999, 1500 becomes 999, while 007 stays as typed.
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value > maximum())
            text = textFromValue(maximum());
        return;
    }
    QSpinBox::fixup(text);
}

void MinutesBox::setStep(int step)
{
    if (step == singleStep())
        return;
    // Text and cursor are saved first, as setSingleStep may rewrite the text and setText moves the
    // cursor to the end.
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    setSingleStep(step);
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

void MinutesBox::showValue(int value)
{
    setValue(value);
    const QString text = textFromValue(value);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void MinutesBox::focusInEvent(QFocusEvent* event)
{
    QSpinBox::focusInEvent(event);
    // Has to follow the base class call, which may select the text.
    lineEdit()->deselect();
}

} // namespace zendrell::ui
