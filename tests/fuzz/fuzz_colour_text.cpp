// Colour texts of the label panels: any text reads or is refused, and a colour
// written and read again is the same colour.
#include "fuzz_input.h"

#include "labels/colour_text.h"

using namespace zendrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    const std::optional<ColourValue> colour = toColour(text);
    if (!colour)
        return 0;
    const QString written = colourText(*colour);
    if (toColour(written) != colour)
        fuzz::fail("colour does not read back from its text", text + QStringLiteral(" -> ") + written);
    return 0;
}
