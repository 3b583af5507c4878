#pragma once

#include "field.h"

#include <array>

namespace zendrell {

// The set-up fields of the engine's pages: the program code, the presets, the
// message texts, the sound file and the fields the controller writes for the
// user to read. Index 1-4 / 1-5 as the points count them (index 0 unused).
struct Form {
    Form()
    {
        for (int k = 1; k <= 4; ++k) {
            timerPresets[k].setMaxLength(5);
            counterPresets[k].setMaxLength(3);
        }
        flash.setMaxLength(5);
        for (int k = 1; k <= 5; ++k)
            messages[k].setMaxLength(25);
        testerDecimal.setMaxLength(3);
        testerHex.setMaxLength(2);
    }

    Field code;                          // the code editor
    std::array<Field, 5> timerPresets;   // timers 21-24, milliseconds
    std::array<Field, 5> counterPresets; // counters 31-34
    Field flash;                         // flasher period of input 99, milliseconds
    std::array<Field, 5> counterDisplays;// counts shown on the Controller page
    std::array<Field, 6> messages;       // texts of outputs 51-55
    Field soundFile;                     // the sound file field; its text becomes the
                                         // sound path only at Browse (ControllerState::soundPath)
    Field testerDecimal;                 // the I/O tester's byte, decimal
    Field testerHex;                     // and as two hexadecimal digits
};

} // namespace zendrell
