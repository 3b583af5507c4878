#pragma once

#include "colour_text.h"

#include <QString>
#include <array>

namespace zendrell {

// The background colours of the Controller page's label captions: five input
// labels and eight output labels, each painted on its own.
class LabelColours {
public:
    static constexpr ColourValue Initial = 0x0080FFFF;

    LabelColours();

    // Paints the input labels from one colour text, then the output labels
    // from the other, label by label. At the first label whose colour text
    // does not read it throws ConversionError: the labels before it keep
    // their new colour, the rest their old one.
    void paint(const QString& inputColour, const QString& outputColour);

    ColourValue input(int n) const { return inputs_[static_cast<std::size_t>(n)]; }
    ColourValue output(int n) const { return outputs_[static_cast<std::size_t>(n)]; }

private:
    std::array<ColourValue, 6> inputs_;  // 1-5
    std::array<ColourValue, 9> outputs_; // 1-8
};

} // namespace zendrell
