#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>

namespace zendrell {

// A colour value is 32 bits: a plain colour is 0x00BBGGRR (red in the lowest
// byte), a system colour is 0xFF0000nn with nn the Windows system colour index,
// painted in the desktop's current colour for that element.
using ColourValue = std::uint32_t;

namespace colours {
inline constexpr ColourValue Black = 0x00000000;
inline constexpr ColourValue Red = 0x000000FF;
inline constexpr ColourValue Silver = 0x00C0C0C0;
// No colour at all (nothing is painted) and the element's own default colour.
inline constexpr ColourValue None = 0x1FFFFFFF;
inline constexpr ColourValue Default = 0x20000000;
inline constexpr ColourValue SystemFlag = 0xFF000000;
} // namespace colours

// The Windows system colour indexes that have a name (25 has none).
enum class SystemColour : std::uint8_t {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkSpace = 12,
    Highlight = 13,
    HighlightText = 14,
    BtnFace = 15,
    BtnShadow = 16,
    GrayText = 17,
    BtnText = 18,
    InactiveCaptionText = 19,
    BtnHighlight = 20,
    DkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBk = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHighlight = 29,
    MenuBar = 30,
};

constexpr ColourValue systemColour(SystemColour c)
{
    return colours::SystemFlag | static_cast<ColourValue>(c);
}

// A value with its top bit set names a system colour by its lowest byte.
constexpr bool isSystemColour(ColourValue value)
{
    return (value & 0x80000000u) != 0;
}
constexpr int systemColourIndex(ColourValue value)
{
    return static_cast<int>(value & 0xFFu);
}

struct NamedColour {
    const char* name;
    ColourValue value;
};

// The 52 colour names with their values: 20 plain colours, 30 system colours,
// clNone and clDefault. No two share a value.
std::span<const NamedColour> namedColours();

// The written form: the colour's name when it has one, else "$" and exactly
// eight upper-case hexadecimal digits ("$0080FFFF").
QString colourText(ColourValue value);

// The read form: a colour name in any ASCII letter case, else an integer text:
// an optional sign, then decimal digits or "$" and hexadecimal digits. Nothing
// else is allowed (no blanks, no "0x"). Decimal values must fit 32 bits signed
// and are taken as their two's-complement pattern, so "-16777201" is clBtnFace;
// hexadecimal values must fit 32 bits, a sign negates the pattern ("-$1" is
// $FFFFFFFF). Anything else, out-of-range numbers included, does not read.
std::optional<ColourValue> toColour(QStringView text);

// toColour, or ConversionError("'text' is not a valid integer value").
ColourValue toColourOrThrow(const QString& text);

} // namespace zendrell
