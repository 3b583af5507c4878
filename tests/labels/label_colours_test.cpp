/*
 * Checks that paint colours the input labels before it reads the output text, and that an
 * unreadable text stops it with a ConversionError. Each case starts with new LabelColours, so the
 * initial colour marks labels that were not painted.
 */
#include "base/conversion_error.h"
#include "labels/label_colours.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(LabelColours, PaintStopsAtTheFirstLabelWhoseTextDoesNotRead)
{
    struct Case {
        const char* inputs;
        const char* outputs;
        ColourValue input;  // what every input label shows after
        ColourValue output; // what every output label shows after
        const char* report; // empty: no error
    };
    constexpr ColourValue Old = LabelColours::Initial;
    // With "pink" the outputs stay as they were although "clRed" would read. With an empty output
    // text the inputs are already lime and stay so.
    const Case cases[] = {
        {"clRed", "$00FF0000", 0x000000FF, 0x00FF0000, ""},
        {"clbtnface", "255", 0xFF00000F, 0x000000FF, ""},
        {"pink", "clRed", Old, Old, "'pink' is not a valid integer value."},
        {"clLime", "", 0x0000FF00, Old, "'' is not a valid integer value."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.inputs);
        LabelColours colours;
        // Stays empty unless paint throws, which is what the cases without an error expect.
        QString report;
        try {
            colours.paint(QString::fromLatin1(k.inputs), QString::fromLatin1(k.outputs));
        } catch (const ConversionError& e) {
            report = e.report();
        }
        EXPECT_EQ(report, QLatin1String(k.report));
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(colours.input(n), k.input) << n;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(colours.output(n), k.output) << n;
    }
}

} // namespace
} // namespace zendrell
