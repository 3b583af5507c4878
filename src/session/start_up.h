#pragma once

#include <QString>

namespace zendrell {

class Session;

struct StartUpOptions {
    // The controller program file to load in place of the one the settings
    // file names (the headless runner); empty: the settings file decides.
    QString programFile;
    // The port to select in place of the program's; empty: the program's.
    QString portName;
    // A program file that cannot be read ends the sequence there, before
    // any port is selected (the headless runner). Otherwise (the window) its
    // box names the file and the sequence goes on with a new program's
    // defaults.
    bool endAtUnreadableProgram = false;
};

// The start-up sequence, in its order: the flags, the port name, the output
// byte and the label colours at their defaults, Clear (no port is selected
// yet, so nothing is written), the settings file, then the program file it
// names when one is there, or else the defaults of a new program (label
// colours, presets, dates and times); the disabled-outputs notice and the
// Port menu's marks, the Controller page, the port selection, the first commit
// of the output byte and the tester's Send Dec that lights its lamps, the stop
// flags, the log cursor.
//
// A program file given in the options that does not exist, or any program
// file (or the code file it names) that cannot be read, shows its box; the
// window then starts as with no program file, without a program path, so
// that nothing is saved over the file that could not be read. A text that
// does not convert ends the sequence there with the "Zendrell" error box; the
// later steps are not done, and no port is written while none is selected.
// Returns whether every step was done and the program read.
bool runStartUp(Session& session, const StartUpOptions& options);

} // namespace zendrell
