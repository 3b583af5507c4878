/*
 * Runs a colour dialog and packs the pick into a number, or returns nothing when it is cancelled.
 */
#include "qt_colour_chooser.h"

#include "ui/widgets/colour_paint.h"

#include <QColorDialog>

namespace zendrell::ui {

std::optional<ColourValue> QtColourChooser::chooseColour(ColourValue start)
{
    QColorDialog dialog(parent_);
    dialog.setCurrentColor(paintColour(start, dialog.palette()));
    if (beforeShow)
        beforeShow(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor c = dialog.selectedColor();
    if (!c.isValid())
        return std::nullopt;
    // Red takes the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return static_cast<ColourValue>(c.red()) | (static_cast<ColourValue>(c.green()) << 8)
           | (static_cast<ColourValue>(c.blue()) << 16);
}

} // namespace zendrell::ui
