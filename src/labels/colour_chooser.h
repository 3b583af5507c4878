#pragma once

#include "colour_text.h"

#include <optional>

namespace zendrell {

// The colour chooser the window opens for the label colour buttons.
class ColourChooser {
public:
    virtual ~ColourChooser() = default;
    // Opens the chooser on `start` and returns when it is closed: the colour
    // confirmed, or nothing when it was cancelled.
    virtual std::optional<ColourValue> chooseColour(ColourValue start) = 0;
};

} // namespace zendrell
