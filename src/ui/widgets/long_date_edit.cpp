/*
 * Adds to both size hints the width by which the widest date exceeds the two range ends. The
 * result is cached, with -1 meaning not measured, because size hints may be asked for often.
 */
#include "long_date_edit.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace zendrell::ui {

LongDateEdit::LongDateEdit(QWidget* parent) : QDateEdit(parent) {}

int LongDateEdit::extraWidth() const
{
    if (extraWidth_ >= 0 && measuredFormat_ == displayFormat())
        return extraWidth_;
    measuredFormat_ = displayFormat();
    const QFontMetrics fm(fontMetrics());
    const auto width = [&](const QDate& d) { return fm.horizontalAdvance(textFromDateTime(QDateTime(d, QTime()))); };
    const int measured = std::max(width(minimumDate()), width(maximumDate()));
    // Every weekday with every month, with two-digit days.
    int widest = 0;
    // Seven days in a row hold each weekday once, so 12 * 7 = 84 dates cover all pairs of weekday
    // and month.
    for (int month = 1; month <= 12; ++month)
        for (int day = 20; day <= 26; ++day)
            widest = std::max(widest, width(QDate(2000, month, day)));
    // Never negative: if a range end is itself the widest, nothing is added.
    extraWidth_ = std::max(0, widest - measured);
    return extraWidth_;
}

QSize LongDateEdit::sizeHint() const
{
    return QDateEdit::sizeHint() + QSize(extraWidth(), 0);
}

QSize LongDateEdit::minimumSizeHint() const
{
    return QDateEdit::minimumSizeHint() + QSize(extraWidth(), 0);
}

void LongDateEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LocaleChange)
        extraWidth_ = -1;
    QDateEdit::changeEvent(event);
}

} // namespace zendrell::ui
