#pragma once

#include "port_map_section.h"

#include <QString>
#include <array>
#include <optional>

namespace zendrell {

// One line of a GPIO chip serving an input or an output of the port.
struct GpioLineConfig {
    enum class Bias { AsIs, PullUp, PullDown, Disabled };

    // Not mapped: an input that reads off, an output that drives nothing.
    bool used = false;
    // The line's name on the chip ("GPIO17"), or its offset when `byOffset`.
    QString name;
    bool byOffset = false;
    unsigned offset = 0;
    bool activeLow = false;
    Bias bias = Bias::AsIs;
    // The key it was given by ("input2") and the line of the map it stands on.
    QString key;
    int line = 0;

    bool operator==(const GpioLineConfig&) const = default;
};

// A port served by one GPIO chip: five of its lines for the inputs, eight
// for the outputs.
struct GpioPortConfig {
    // The chip's label ("pinctrl-bcm2711"), or its device path when it starts
    // with '/' ("/dev/gpiochip0").
    QString chip;
    int chipLine = 0;
    std::array<GpioLineConfig, 5> inputs{};
    std::array<GpioLineConfig, 8> outputs{};

    bool chipIsPath() const { return chip.startsWith(u'/'); }
    bool operator==(const GpioPortConfig&) const = default;
};

// Reads the keys of a "backend = gpio" section:
//     chip = LABEL | /dev/gpiochipN
//     input1 .. input5, output1 .. output8 = NAME | OFFSET [active-low]
//                                            [pull-up | pull-down | bias-disabled]
// Lines left out are not mapped, but at least one must be. The first error
// found is returned as one line, and the config is then of no use.
std::optional<GpioPortConfig> readGpioSection(PortMapSection& section, QString& error);

} // namespace zendrell
