#pragma once

#include "host/file_dialogs.h"
#include "files/settings_place.h"

#include <QString>
#include <optional>

namespace zendrell {

class Controller;
class PortMenu;
class WindowCommands;
struct SetupModel;

// The commands of the "&File" menu and of the sound file's "&Browse" and play
// buttons. They keep one open dialog and one save dialog whose settings last
// from one command to the next, and they keep the program's saved state.
//
// A file that cannot be read or written, or a text that does not convert,
// ends a command at that step with the "Zendrell" error box; what was done
// before stays done.
class FileCommands {
public:
    static constexpr const char* OpenFilter =
        "Controller Program Files (*.prg)|*.prg|Program Code Files (*.cde)|*.cde|Sound  (*.wav)|*.wav";
    static constexpr const char* SaveFilter =
        "Controller Program File (*.prg)|*.prg|Program Code File (*.cde)|*.cde|Log File (*.log)|*.log";

    FileCommands(Controller& controller, SetupModel& setup, PortMenu& portMenu, WindowCommands& window);
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // The dialogs to show; none (the default) cancels every dialog.
    void setFileDialogs(FileDialogs* dialogs) { fileDialogs_ = dialogs ? dialogs : &noDialogs_; }
    // The settings file and the dialogs' folder.
    void setPlaces(const FilePlaces& places) { places_ = places; }
    const FilePlaces& places() const { return places_; }

    // "&Load All...": a chosen program file is loaded and its port settings
    // applied (the outputs are not driven until the program or the user does);
    // a chosen name with no file behind it only becomes the program's path.
    // Chosen or cancelled, the event log is blanked and the program counts as
    // changed.
    void loadAll();
    // "Load &Code...": the chosen code file's text becomes the code, and its
    // path the program's path. Chosen or cancelled, the program counts as
    // changed.
    void loadCode();

    enum class SaveOutcome { Saved, Failed, Cancelled };
    // "&Save All...": the program file, the settings file and the code file
    // named after the program file. A cancelled dialog saves under the
    // current program path; with no program path there is nothing to save
    // under, and the save is cancelled.
    SaveOutcome saveAll();
    // "Save C&ode...": the code alone, under the chosen name. A cancelled
    // dialog makes the program count as changed.
    void saveCode();
    // "Save &Event Log...": the event log's 204 lines.
    void saveEventLog();

    // "&Browse" for the sound file: the field takes the chosen path; chosen or
    // cancelled, the sound played is what the field holds then.
    void browseSound();
    // The play button: the sound file once, without waiting.
    void testPlay();

    // Loads a controller program file as start-up and Load All do, the label
    // panels' colours included. Returns the message when a file could not be
    // opened; throws ConversionError for a colour text that does not read.
    std::optional<QString> readProgram(const QString& path);

    // The two dialogs as the next command finds them.
    const FileDialogSettings& openDialog() const { return open_; }
    const FileDialogSettings& saveDialog() const { return save_; }

private:
    // Prepares the dialog and shows it; a chosen path becomes its file name.
    std::optional<QString> choose(FileDialogs::Kind kind, const QString& title, int filterIndex,
                                  const QString& extension, const std::optional<QString>& fileName);
    void showError(const QString& message);
    QString eventLogText() const;
    static FileDialogSettings withFilter(const char* filter)
    {
        FileDialogSettings d;
        d.filter = QString::fromLatin1(filter);
        return d;
    }

    Controller& controller_;
    SetupModel& setup_;
    PortMenu& portMenu_;
    WindowCommands& window_;
    NoFileDialogs noDialogs_;
    FileDialogs* fileDialogs_ = &noDialogs_;
    FilePlaces places_;
    FileDialogSettings open_ = withFilter(OpenFilter);
    FileDialogSettings save_ = withFilter(SaveFilter);
};

} // namespace zendrell
