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
// A step that fails (a file that cannot be opened, a text that does not
// convert) ends the sequence there with the "Zendrell" error box; the later
// steps are not done, and no port is written while none is selected.
// Returns whether every step was done.
bool runStartUp(Session& session, const StartUpOptions& options);

} // namespace zendrell
