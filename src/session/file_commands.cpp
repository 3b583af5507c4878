#include "file_commands.h"

#include "base/conversion_error.h"
#include "engine/controller.h"
#include "files/atomic_write.h"
#include "files/code_file.h"
#include "files/file_names.h"
#include "files/program_file.h"
#include "files/settings_file.h"
#include "tester/port_menu.h"
#include "window_commands.h"

#include <QStringList>

namespace zendrell {

namespace {

// The Controller page's captions are repainted however a load ends: they may
// have changed before it stopped.
struct LabelsRepaint {
    View& view;
    ~LabelsRepaint() { view.labelsChanged(); }
};

} // namespace

FileCommands::FileCommands(Controller& controller, SetupModel& setup, PortMenu& portMenu, WindowCommands& window)
    : controller_(controller), setup_(setup), portMenu_(portMenu), window_(window)
{
}

std::optional<QString> FileCommands::choose(FileDialogs::Kind kind, const QString& title, int filterIndex,
                                            const QString& extension, const std::optional<QString>& fileName)
{
    FileDialogSettings& d = kind == FileDialogs::Kind::Open ? open_ : save_;
    d.title = title;
    d.filterIndex = filterIndex;
    d.defaultExtension = extension;
    d.folder = places_.dialogFolder;
    if (fileName)
        d.fileName = *fileName;
    const auto chosen = fileDialogs_->choose(kind, d);
    if (chosen)
        d.fileName = *chosen;
    return chosen;
}

void FileCommands::showError(const QString& message)
{
    controller_.services().dialogs.showZendrellError(message + QLatin1Char('.'));
}

std::optional<QString> FileCommands::readProgram(const QString& path)
{
    LabelsRepaint repaint{controller_.view()};
    return loadProgramFile(path, setup_, controller_.services().clock, [this] { window_.paintLabelColours(); });
}

void FileCommands::loadAll()
{
    try {
        const auto chosen = choose(FileDialogs::Kind::Open, QStringLiteral("Load Controller Program"), 1,
                                   QStringLiteral("prg"), QString());
        if (chosen) {
            const QString previousPath = setup_.programPath;
            setup_.programPath = *chosen;
            if (isExistingFile(*chosen)) {
                if (const auto error = readProgram(*chosen)) {
                    // Nothing was loaded: the program shown keeps its own
                    // path, so a later Save All cannot write it over the
                    // file that could not be read.
                    setup_.programPath = previousPath;
                    showError(*error);
                    return;
                }
                // What start-up applies after reading, short of driving the
                // outputs: the notice, the port with its marks, the input
                // sense and the tester's captions.
                portMenu_.applyLoadedSettings();
            }
        }
        setup_.programSaved = false;
        controller_.blankLog();
    } catch (const ConversionError& e) {
        controller_.services().dialogs.showZendrellError(e.report());
    }
}

void FileCommands::loadCode()
{
    const auto chosen = choose(FileDialogs::Kind::Open, QStringLiteral("Load Program Code File"), 2,
                               QStringLiteral("cde"), QString());
    if (chosen) {
        setup_.programPath = *chosen;
        const TextFileRead code = readCodeFile(*chosen);
        if (!code.ok()) {
            showError(code.error);
            return;
        }
        setup_.code.set(code.text);
    }
    setup_.programSaved = false;
}

FileCommands::SaveOutcome FileCommands::saveAll()
{
    const auto chosen = choose(FileDialogs::Kind::Save, QStringLiteral("Save Controller Program As..."), 1,
                               QStringLiteral("prg"), withExtension(setup_.fileLabel.text(), QStringLiteral(".prg")));
    if (chosen)
        setup_.programPath = *chosen;
    else if (setup_.programPath.isEmpty())
        return SaveOutcome::Cancelled; // nowhere to save: writing nothing is no save
    // A program path that is itself a code file (after Load Code) would be
    // written as a program file and then replaced by the code: the program
    // file goes beside it instead, so the settings file never names a code
    // file.
    if (withExtension(setup_.programPath, QStringLiteral(".cde")) == setup_.programPath)
        setup_.programPath = withExtension(setup_.programPath, QStringLiteral(".prg"));
    setup_.codePath = withExtension(setup_.programPath, QStringLiteral(".cde"));
    // What the fields show is what is saved: labels typed on their page and
    // a sound path typed into its field take effect now.
    window_.copyLabelsToCaptions();
    setup_.soundPath = setup_.soundFile.text();
    // A save that fails at any file leaves the program unsaved, so that
    // closing still asks; the box names the file that was not written.
    const auto failed = [this](const QString& error) {
        showError(error);
        setup_.programSaved = false;
        return SaveOutcome::Failed;
    };
    if (const auto error = saveProgramFile(setup_.programPath, setup_))
        return failed(*error);
    if (const auto error = saveLastProgramPath(places_.settingsFile, setup_.programPath))
        return failed(*error);
    if (const auto error = writeTextFile(setup_.codePath, setup_.code.text()))
        return failed(*error);
    setup_.programSaved = true;
    return SaveOutcome::Saved;
}

void FileCommands::saveCode()
{
    const auto chosen = choose(FileDialogs::Kind::Save, QStringLiteral("Save Program Code File As..."), 2,
                               QStringLiteral("cde"), withExtension(setup_.fileLabel.text(), QStringLiteral(".cde")));
    if (!chosen) {
        setup_.programSaved = false;
        return;
    }
    setup_.codePath = *chosen;
    if (const auto error = writeTextFile(setup_.codePath, setup_.code.text())) {
        showError(*error);
        return;
    }
    setup_.programSaved = true;
}

QString FileCommands::eventLogText() const
{
    QStringList lines;
    for (int i = 0; i < EventLog::LineCount; ++i)
        lines << controller_.log().line(i);
    return lines.join(QStringLiteral("\r\n"));
}

void FileCommands::saveEventLog()
{
    const auto chosen = choose(FileDialogs::Kind::Save, QStringLiteral("Save Event Log As.."), 3,
                               QStringLiteral("log"), QStringLiteral("*.log"));
    if (!chosen)
        return;
    if (const auto error = writeTextFile(*chosen, eventLogText()))
        showError(*error);
}

void FileCommands::browseSound()
{
    const auto chosen = choose(FileDialogs::Kind::Open, QStringLiteral("Select Controller Sound"), 3,
                               QStringLiteral("wav"), std::nullopt);
    controller_.soundFileBrowsed(chosen.value_or(QString()));
}

void FileCommands::testPlay()
{
    controller_.testPlay();
}

} // namespace zendrell
