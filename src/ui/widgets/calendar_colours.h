#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace zendrell::ui {

// A colour text (a colour name or a number) as the colour it paints, in the
// application's palette; invalid when it does not convert.
QColor colourFromText(const QString& text);

// Paints the background of an edit, a spin box or a picker: `colour`, or the
// normal window background when invalid.
void paintFieldBackground(QWidget* widget, const QColor& colour);

// The text of a caption as shown: a doubled ampersand shows as one.
QString shownCaption(const QString& caption);

} // namespace zendrell::ui
