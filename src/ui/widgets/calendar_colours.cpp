/*
 * Turns colour texts and captions into what is shown, and sets a field's background through its
 * palette.
 */
#include "calendar_colours.h"

#include "colour_paint.h"
#include "labels/colour_text.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace zendrell::ui {

QColor colourFromText(const QString& text)
{
    const auto value = toColour(text);
    if (!value)
        return {};
    return paintColour(*value, QApplication::palette());
}

void paintFieldBackground(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    const QColor base = colour.isValid() ? colour : QApplication::palette(widget).color(QPalette::Base);
    // Skips a palette that would change nothing, sparing the widget a needless update. The
    // disabled colours are left as they are.
    if (p.color(QPalette::Active, QPalette::Base) == base && p.color(QPalette::Inactive, QPalette::Base) == base)
        return;
    p.setColor(QPalette::Active, QPalette::Base, base);
    p.setColor(QPalette::Inactive, QPalette::Base, base);
    widget->setPalette(p);
}

QString shownCaption(const QString& caption)
{
    QString out = caption;
    // "A && B" becomes "A & B"; a single ampersand stays.
    out.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

} // namespace zendrell::ui
