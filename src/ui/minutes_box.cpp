/*
 * A spin box that lets digits beyond its range stand while they are typed, and keeps half-typed
 * text when its step changes.
 */
#include "minutes_box.h"

#include <QLineEdit>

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

void MinutesBox::setStep(int step)
{
    if (step == singleStep())
        return;
    // setSingleStep rewrites the edit from the box's value, so text not yet read into it is saved
    // first and put back.
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    setSingleStep(step);
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

void MinutesBox::focusInEvent(QFocusEvent* event)
{
    QSpinBox::focusInEvent(event);
    // Entering by Tab selects the whole text, and the next key would then replace it.
    lineEdit()->deselect();
}

} // namespace zendrell::ui
