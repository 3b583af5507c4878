#include "colour_paint.h"

namespace zendrell::ui {

namespace {

constexpr SystemColourSource role(QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Current)
{
    return {true, g, r, 0};
}

// For elements a Qt palette has no role for: the classic Windows colours.
constexpr SystemColourSource fixed(QRgb rgb)
{
    return {false, QPalette::Current, QPalette::NoRole, rgb};
}

constexpr QRgb Black = 0xFF000000;

// Indexed by the Windows system colour index.
constexpr std::array<SystemColourSource, 31> Sources{{
    role(QPalette::Midlight),                   // 0 scroll bar track
    fixed(0xFF3A6EA5),                          // 1 desktop
    role(QPalette::Highlight),                  // 2 active caption
    role(QPalette::Dark),                       // 3 inactive caption
    role(QPalette::Window),                     // 4 menu
    role(QPalette::Base),                       // 5 window (the background of text areas)
    role(QPalette::Shadow),                     // 6 window frame
    role(QPalette::WindowText),                 // 7 menu text
    role(QPalette::Text),                       // 8 window text
    role(QPalette::HighlightedText),            // 9 caption text
    role(QPalette::Window),                     // 10 active border
    role(QPalette::Window),                     // 11 inactive border
    role(QPalette::Dark),                       // 12 application workspace
    role(QPalette::Highlight),                  // 13 highlight
    role(QPalette::HighlightedText),            // 14 highlight text
    role(QPalette::Button),                     // 15 button face
    role(QPalette::Dark),                       // 16 button shadow
    role(QPalette::Text, QPalette::Disabled),   // 17 gray (disabled) text
    role(QPalette::ButtonText),                 // 18 button text
    role(QPalette::Light),                      // 19 inactive caption text
    role(QPalette::Light),                      // 20 button highlight
    role(QPalette::Shadow),                     // 21 3D dark shadow
    role(QPalette::Midlight),                   // 22 3D light
    role(QPalette::ToolTipText),                // 23 info text
    role(QPalette::ToolTipBase),                // 24 info background
    fixed(Black),                               // 25 unused index
    role(QPalette::Link),                       // 26 hot-tracked item, hyperlink
    fixed(0xFFA6CAF0),                          // 27 gradient end of the active caption
    fixed(0xFFC0C0C0),                          // 28 gradient end of the inactive caption
    role(QPalette::Highlight),                  // 29 menu highlight
    role(QPalette::Window),                     // 30 menu bar
}};

} // namespace

const std::array<SystemColourSource, 31>& systemColourSources()
{
    return Sources;
}

QColor paintColour(ColourValue value, const QPalette& palette)
{
    if (value == colours::None)
        return QColor(Qt::transparent);
    if (value == colours::Default)
        return palette.color(QPalette::Window);
    if (isSystemColour(value)) {
        const auto index = static_cast<std::size_t>(systemColourIndex(value));
        if (index >= Sources.size())
            return QColor(Black);
        const SystemColourSource& s = Sources[index];
        return s.fromPalette ? palette.color(s.group, s.role) : QColor(s.fixed);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace zendrell::ui
