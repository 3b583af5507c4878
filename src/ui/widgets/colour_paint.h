#pragma once

#include "labels/colour_text.h"

#include <QColor>
#include <QPalette>
#include <array>

namespace zendrell::ui {

// Where a Windows system colour is taken from: a role of the desktop's
// palette, or a fixed colour where no role fits.
struct SystemColourSource {
    bool fromPalette;
    QPalette::ColorGroup group; // QPalette::Current: the palette's current group
    QPalette::ColorRole role;
    QRgb fixed;
};

// One entry per Windows system colour index 0 ... 30.
const std::array<SystemColourSource, 31>& systemColourSources();

// The colour to paint for a colour value:
// - 0x00BBGGRR: that colour (the top byte of any other plain value is
//   ignored);
// - a value with its top bit set (0xFF0000nn): system colour nn from the
//   table above; an index outside it paints black;
// - clNone: transparent, nothing is painted;
// - clDefault: the palette's window colour.
QColor paintColour(ColourValue value, const QPalette& palette);

} // namespace zendrell::ui
