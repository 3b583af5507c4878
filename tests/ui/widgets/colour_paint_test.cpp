/*
 * Checks how a colour value becomes a QColor. Values with 00 or 7F in the top byte give their own
 * red, green and blue, those with FF there pick a palette role or a fixed colour by index, and two
 * named special values stand apart. The test palette keeps roles and groups distinct, so a wrong
 * lookup shows up as a mismatch instead of passing by chance.
 */
#include "labels/colour_text.h"
#include "ui/widgets/colour_paint.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

using ui::paintColour;

// A palette in which every role of every group has its own colour.
QPalette distinctPalette()
{
    QPalette p;
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};
    for (int g = 0; g < 3; ++g) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            // NoRole lies inside the numeric range of the roles but names no colour, so the loop
            // has to step over it.
            if (r == QPalette::NoRole)
                continue;
            // Red marks the group (10, 70 or 130), green and blue the role. Role 1 in the third
            // group becomes QColor(130, 14, 197). Green would pass 255 from role 28 on, so that
            // many roles would need a smaller step.
            p.setColor(groups[g], static_cast<QPalette::ColorRole>(r), QColor(10 + g * 60, 5 + r * 9, 200 - r * 3));
        }
    }
    // Lookups that name no group use the current one, so the helper settles it on Active for its
    // callers.
    p.setCurrentColorGroup(QPalette::Active);
    return p;
}

TEST(ColourPaint, PlainValuesArePaintedRedGreenBlueFromTheLowBytes)
{
    const QPalette p = distinctPalette();
    struct Case {
        ColourValue value;
        QColor colour;
    };
    // The low byte is red, then green, then blue: 0x00123456 gives red 56, green 34, blue 12. With
    // 7F on top the result is the same, so that byte acts neither as alpha nor as the mark of a
    // system colour.
    const Case cases[] = {
        {0x000000FF, QColor(255, 0, 0)},        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},        {0x0080FFFF, QColor(255, 255, 128)},
        {0x00BBFFFF, QColor(0xFF, 0xFF, 0xBB)}, {0x00123456, QColor(0x56, 0x34, 0x12)},
        {0x7F123456, QColor(0x56, 0x34, 0x12)}, {0x00000000, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const QColor got = paintColour(c.value, p);
        EXPECT_EQ(got, c.colour) << std::hex << c.value;
        EXPECT_EQ(got.alpha(), 255);
    }
}

TEST(ColourPaint, SystemColoursComeFromThePaletteOrAFixedColour)
{
    const QPalette p = distinctPalette();
    auto role = [&](QPalette::ColorRole r) { return p.color(QPalette::Active, r); };
    // The position in this array is the low byte of the value: 0xFF00000F is entry 15, the button
    // face. Entries must therefore stay in order, and 25 keeps its place although nothing belongs
    // there.
    const QColor expected[31] = {
        role(QPalette::Midlight),                   // scroll bar
        QColor(0x3A, 0x6E, 0xA5),                   // desktop
        role(QPalette::Highlight),                  // active caption
        role(QPalette::Dark),                       // inactive caption
        role(QPalette::Window),                     // menu
        role(QPalette::Base),                       // window
        role(QPalette::Shadow),                     // window frame
        role(QPalette::WindowText),                 // menu text
        role(QPalette::Text),                       // window text
        role(QPalette::HighlightedText),            // caption text
        role(QPalette::Window),                     // active border
        role(QPalette::Window),                     // inactive border
        role(QPalette::Dark),                       // app workspace
        role(QPalette::Highlight),                  // highlight
        role(QPalette::HighlightedText),            // highlight text
        role(QPalette::Button),                     // button face
        role(QPalette::Dark),                       // button shadow
        p.color(QPalette::Disabled, QPalette::Text), // gray text
        role(QPalette::ButtonText),                 // button text
        role(QPalette::Light),                      // inactive caption text
        role(QPalette::Light),                      // button highlight
        role(QPalette::Shadow),                     // 3D dark shadow
        role(QPalette::Midlight),                   // 3D light
        role(QPalette::ToolTipText),                // info text
        role(QPalette::ToolTipBase),                // info background
        QColor(0, 0, 0),                            // 25: no such element
        role(QPalette::Link),                       // hot light
        QColor(0xA6, 0xCA, 0xF0),                   // gradient active caption
        QColor(0xC0, 0xC0, 0xC0),                   // gradient inactive caption
        role(QPalette::Highlight),                  // menu highlight
        role(QPalette::Window),                     // menu bar
    };
    for (int i = 0; i <= 30; ++i)
        EXPECT_EQ(paintColour(0xFF000000u | static_cast<ColourValue>(i), p), expected[i]) << "index " << i;

    // Read from their names, as a label colour would be.
    EXPECT_EQ(paintColour(toColourOrThrow(QStringLiteral("clbtnface")), p), role(QPalette::Button));
    EXPECT_EQ(paintColour(toColourOrThrow(QStringLiteral("clActiveBorder")), p), role(QPalette::Window));
    EXPECT_EQ(paintColour(toColourOrThrow(QStringLiteral("clInfoBk")), p), role(QPalette::ToolTipBase));
}

TEST(ColourPaint, SystemColoursFollowThePalettesCurrentGroup)
{
    QPalette p = distinctPalette();
    p.setCurrentColorGroup(QPalette::Inactive);
    EXPECT_EQ(paintColour(systemColour(SystemColour::BtnFace), p), p.color(QPalette::Inactive, QPalette::Button));
    // Guards the check above: were both groups alike, it would pass with the wrong group. Here red
    // is 130 against 10.
    EXPECT_NE(p.color(QPalette::Inactive, QPalette::Button), p.color(QPalette::Active, QPalette::Button));
}

TEST(ColourPaint, IndexesBeyondTheTablePaintBlackAndTheTwoSpecialValuesAreNoFillAndWindow)
{
    const QPalette p = distinctPalette();
    // 0x1F is 31, the first index after the last entry, 30.
    EXPECT_EQ(paintColour(0xFF00001F, p), QColor(0, 0, 0));
    EXPECT_EQ(paintColour(0xFFFFFFFF, p), QColor(0, 0, 0));
    EXPECT_EQ(paintColour(colours::None, p).alpha(), 0);
    EXPECT_EQ(paintColour(colours::Default, p), p.color(QPalette::Window));
}

} // namespace
} // namespace zendrell::test
