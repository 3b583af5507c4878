/*
 * Converts colour values to text and back through a single table of names. Both directions search
 * the table from the top and turn to hexadecimal or integer text only when no row matches. Because
 * no two rows share a value, a name that is read and written again comes back in the table's own
 * spelling.
 */
#include "colour_text.h"

#include "base/conversion_error.h"
#include "base/number_text.h"

#include <array>

namespace zendrell {

namespace {

constexpr ColourValue sys(SystemColour c)
{
    return systemColour(c);
}

// The array size must equal the number of rows: spare elements would have null names, which
// sameName() would read through.
constexpr std::array<NamedColour, 52> Names{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clScrollBar", sys(SystemColour::ScrollBar)},
    {"clBackground", sys(SystemColour::Background)},
    {"clActiveCaption", sys(SystemColour::ActiveCaption)},
    {"clInactiveCaption", sys(SystemColour::InactiveCaption)},
    {"clMenu", sys(SystemColour::Menu)},
    {"clWindow", sys(SystemColour::Window)},
    {"clWindowFrame", sys(SystemColour::WindowFrame)},
    {"clMenuText", sys(SystemColour::MenuText)},
    {"clWindowText", sys(SystemColour::WindowText)},
    {"clCaptionText", sys(SystemColour::CaptionText)},
    {"clActiveBorder", sys(SystemColour::ActiveBorder)},
    {"clInactiveBorder", sys(SystemColour::InactiveBorder)},
    {"clAppWorkSpace", sys(SystemColour::AppWorkSpace)},
    {"clHighlight", sys(SystemColour::Highlight)},
    {"clHighlightText", sys(SystemColour::HighlightText)},
    {"clBtnFace", sys(SystemColour::BtnFace)},
    {"clBtnShadow", sys(SystemColour::BtnShadow)},
    {"clGrayText", sys(SystemColour::GrayText)},
    {"clBtnText", sys(SystemColour::BtnText)},
    {"clInactiveCaptionText", sys(SystemColour::InactiveCaptionText)},
    {"clBtnHighlight", sys(SystemColour::BtnHighlight)},
    {"cl3DDkShadow", sys(SystemColour::DkShadow3D)},
    {"cl3DLight", sys(SystemColour::Light3D)},
    {"clInfoText", sys(SystemColour::InfoText)},
    {"clInfoBk", sys(SystemColour::InfoBk)},
    {"clHotLight", sys(SystemColour::HotLight)},
    {"clGradientActiveCaption", sys(SystemColour::GradientActiveCaption)},
    {"clGradientInactiveCaption", sys(SystemColour::GradientInactiveCaption)},
    {"clMenuHighlight", sys(SystemColour::MenuHighlight)},
    {"clMenuBar", sys(SystemColour::MenuBar)},
    {"clNone", colours::None},
    {"clDefault", colours::Default},
}};

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Letter case is ignored for ASCII letters only, so that no look-alike
// character (the Kelvin sign for "k", say) reads as a name.
bool sameName(QStringView text, const char* name)
{
    qsizetype i = 0;
    for (; name[i] != '\0'; ++i) {
        // Checked before indexing, as the text may be a mere prefix of the name, such as "clBtn"
        // against "clBtnFace".
        if (i >= text.size())
            return false;
        if (asciiLower(text[i].unicode()) != asciiLower(static_cast<char16_t>(name[i])))
            return false;
    }
    // The name has ended here; the text must end too, so "clRedx" does not match "clRed".
    return i == text.size();
}

} // namespace

std::span<const NamedColour> namedColours()
{
    // The span views a constant with static storage, so it stays valid for callers to keep.
    return Names;
}

QString colourText(ColourValue value)
{
    for (const NamedColour& c : Names) {
        if (c.value == value)
            return QString::fromLatin1(c.name);
    }
    // Padding to eight digits keeps the leading zeros: 0x0080FFFF becomes "$0080FFFF".
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<ColourValue> toColour(QStringView text)
{
    for (const NamedColour& c : Names) {
        if (sameName(text, c.name))
            return c.value;
    }
    // The number conversion also takes "x" and "0x" before hexadecimal
    // digits; a colour takes "$" only.
    QStringView body = text;
    // One sign is skipped so that "-0x10" is refused just like "0x10". Only this view is
    // shortened; the conversion below still gets the whole text, sign included.
    if (!body.isEmpty() && (body.front() == u'+' || body.front() == u'-'))
        body = body.sliced(1);
    if (!body.isEmpty() && (body.front() == u'x' || body.front() == u'X'))
        return std::nullopt;
    // The length check guards the second character and lets a lone "0" go on to the conversion.
    if (body.size() >= 2 && body[0] == u'0' && (body[1] == u'x' || body[1] == u'X'))
        return std::nullopt;
    if (const auto v = toInteger(text, HexDigits::Pattern))
        return static_cast<ColourValue>(*v);
    return std::nullopt;
}

ColourValue toColourOrThrow(const QString& text)
{
    // This tests whether a value is present, not whether it is nonzero: clBlack is 0 and still
    // counts as read.
    if (const auto v = toColour(text))
        return *v;
    throw ConversionError::invalidInteger(text);
}

} // namespace zendrell
