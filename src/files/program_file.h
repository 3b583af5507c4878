#pragma once

#include "ini_document.h"
#include "text_file.h"

#include <QString>
#include <functional>
#include <optional>

namespace zendrell {

class Clock;
struct SetupModel;

// The controller program file: an INI text of five sections ("Zendrell",
// "Dates", "Daily", "OnFor", "Extended") and 75 keys that hold the whole
// set-up. The program code itself lives in the code file that "Program" names.

// Writes the 75 keys from the set-up into the document, in the order of the
// file: keys already present keep their lines, new ones follow in order.
void writeProgramKeys(IniDocument& document, const SetupModel& setup);

// Saves the controller program file at `path`: the keys go into the file's
// present text (or a new one) in memory, and the file is replaced in one step,
// so a failed save leaves the previous file whole. An empty path writes
// nothing. Afterwards the program counts as saved. On failure returns
// "Unable to write to PATH" and leaves the set-up as it was.
std::optional<QString> saveProgramFile(const QString& path, SetupModel& setup);

// Whether a loaded file's "Outputs" becomes the output byte: at start-up it
// does (the byte goes back on the port); a later load keeps the byte the
// lamps and the port show, so that the byte held is never one not shown.
enum class OutputByteOnLoad { FromFile, KeepPresent };

// Reads the 75 keys, in the order they are written, each with its default
// (the current moment for the dates and times, read afresh for each key), and
// puts each into its place at once: the fields' change rules run as if the
// user had typed the text, latch boxes act as clicked. Never fails: a missing
// section or key, or a number that does not read, gives the default.
void readProgramKeys(const IniDocument& document, SetupModel& setup, const Clock& clock,
                     OutputByteOnLoad outputByte = OutputByteOnLoad::FromFile);

// The code file a program file names: a relative name is taken from the
// program file's folder.
QString codeFileOf(const QString& programPath, const QString& codePath);
// The sound file a program file names, taken alike: a program file and the
// files it names can move together, and a relative name does not then depend
// on the folder the window or the runner was started in.
QString soundFileOf(const QString& programPath, const QString& soundPath);

// A controller program file and the code file it names, read whole and
// nothing of them taken yet.
struct ProgramFileRead {
    IniDocument document;
    QString codeFile;                 // from the program file's folder; empty: none named
    std::optional<TextFileRead> code; // read when one is named
    std::optional<QString> error;     // "Cannot open file "PATH". REASON" (no full stop)

    bool ok() const { return !error; }
};

// Reads the program file and the code file it names. A program file, or the
// code file it names, that is missing or cannot be opened is an error, so
// that a set-up is never shown (or run) with another program's code.
ProgramFileRead readProgramFile(const QString& path);

// Takes a program file read whole into the set-up, in the order described
// for loadProgramFile below. `colourLabelPanels` may throw ConversionError
// for a colour text that does not read, so a caller that must change nothing
// on failure checks the colours first (readProgramKeys into a set-up of its
// own tells what the file holds).
void takeProgramFile(const ProgramFileRead& file, const QString& path, SetupModel& setup, const Clock& clock,
                     const std::function<void()>& colourLabelPanels,
                     OutputByteOnLoad outputByte = OutputByteOnLoad::FromFile);

// Loads the controller program file at `path`: the keys (readProgramKeys),
// the sound path taken from the program file's folder when it is relative,
// then the code file it names when one is there (the file label then names
// it), the sound file field, the label fields from the captions, the label
// panels' colours (`paintLabelColours`, which throws ConversionError for a
// colour text that does not read), and the program counts as saved.
// A program file, or the code file it names, that is missing or cannot be
// opened ends the loading with "Cannot open file "PATH". REASON" (no full
// stop) before anything is taken from either. A program file that names no
// code file leaves the code as it was.
std::optional<QString> loadProgramFile(const QString& path, SetupModel& setup, const Clock& clock,
                                       const std::function<void()>& colourLabelPanels);

} // namespace zendrell
