#include "label_colours.h"

namespace zendrell {

LabelColours::LabelColours()
{
    inputs_.fill(Initial);
    outputs_.fill(Initial);
}

void LabelColours::paint(const QString& inputColour, const QString& outputColour)
{
    // Each label reads its text anew, so a failure stops between two labels.
    for (int n = 1; n <= 5; ++n)
        inputs_[static_cast<std::size_t>(n)] = toColourOrThrow(inputColour);
    for (int n = 1; n <= 8; ++n)
        outputs_[static_cast<std::size_t>(n)] = toColourOrThrow(outputColour);
}

} // namespace zendrell
