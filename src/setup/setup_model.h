#pragma once

#include "base/field.h"

#include <QString>
#include <array>
#include <cstdint>

namespace zendrell {

// The date-and-time events (inputs 61-68) and the daily events (inputs 71-78)
// as the user sets them up. Indexed 1-8 by event (index 0 unused).
struct CalendarFields {
    static constexpr int Count = 8;

    std::array<Field, Count + 1> dateOn;     // "dd/mm/yyyy    hh:mm"
    std::array<Field, Count + 1> dateOff;
    std::array<CheckField, Count + 1> latch; // ticked: the event never switches off
    std::array<Field, Count + 1> dayStart;   // "hh:mm"
    std::array<Field, Count + 1> dayMinutes; // the on-for minutes, as a number text
};

// The fields of the set-up: what the user edits in the window. Each runs its
// change rule whoever sets it, so the window writes user edits straight into
// them. Arrays follow the points' own numbering: 1-4 for timers and counters,
// 1-5 for messages and input labels, 1-8 for output labels (index 0 unused).
struct SetupFields {
    static constexpr int LabelLength = 30;

    SetupFields()
    {
        for (int k = 1; k <= 4; ++k) {
            timerPresets[k].setMaxLength(5);
            counterPresets[k].setMaxLength(3);
        }
        flash.setMaxLength(5);
        for (int k = 1; k <= 5; ++k)
            messages[k].setMaxLength(25);
        for (auto& f : inputLabels)
            f.setMaxLength(LabelLength);
        for (auto& f : outputLabels)
            f.setMaxLength(LabelLength);
    }
    SetupFields(const SetupFields&) = delete;
    SetupFields& operator=(const SetupFields&) = delete;

    Field code;                          // the program code
    std::array<Field, 5> timerPresets;   // timers 21-24, milliseconds
    std::array<Field, 5> counterPresets; // counters 31-34
    Field flash;                         // flasher period of input 99, milliseconds
    std::array<Field, 6> messages;       // texts of outputs 51-55
    Field soundFile;                     // the sound file field; its text becomes
                                         // the sound path only at Browse
    // The label fields of the Labels & Events page.
    std::array<Field, 6> inputLabels;
    std::array<Field, 9> outputLabels;

    CalendarFields calendar;
};

// Every value a controller program file holds, in one place: the fields, and
// the values that only the core's commands write (the window reads them).
// Saving and loading read and write this model, start-up sets its defaults
// through it, and the controller reads its presets, texts and port settings
// from it.
struct SetupModel : SetupFields {
    // The 29 watched fields: an edit of the code, the sound file field, a
    // label, a message text or a preset counts as a change of the program.
    SetupModel();

    // A watched field changed: the file label names the program anew, and
    // the program counts as changed.
    void programEdited();

    // --- The port ---
    QString portName = QStringLiteral("LPT2"); // "LPT1", "LPT2" or an address text
    bool inputsActiveHigh = true;              // the "Set Inputs Active High" mark
    bool outputsDisabled = false;              // the "Disable Outputs (1 - 8)" mark
    std::uint8_t outputByte = 0;               // bit n-1 = real output n

    // --- Labels and colours ---
    // The captions the Controller page shows: they take the label fields'
    // texts only when that page is entered, and the program file holds them.
    std::array<QString, 6> inputCaptions;
    std::array<QString, 9> outputCaptions;
    // Colour texts of the input and output label panels.
    QString inputLabelColour = QStringLiteral("$0080FFFF");
    QString outputLabelColour = QStringLiteral("$0080FFFF");

    QString soundPath; // the wave file of output 91 and of test play

    // --- Files ---
    QString programPath; // the controller program file
    QString codePath;    // the code file it names
    // False from the first change after a save or a load.
    bool programSaved = false;
    // The current program's name without folder and extension; empty while
    // the code is empty. Saving and loading propose names from it. Only the
    // core sets it; the window watches it.
    Field fileLabel;
};

} // namespace zendrell
