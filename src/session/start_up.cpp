#include "start_up.h"

#include "base/conversion_error.h"
#include "base/number_text.h"
#include "files/file_names.h"
#include "files/ini_file.h"
#include "files/settings_file.h"
#include "files/text_file.h"
#include "session.h"

namespace zendrell {

namespace {

// A new program: the label colours, the presets, the dates and times. Every
// set runs the field's change rule.
void newProgramDefaults(Session& session)
{
    SetupFields& f = session.setupModel();
    session.window().paintLabelColours();
    for (int k = 1; k <= 4; ++k)
        f.timerPresets[static_cast<std::size_t>(k)].set(QStringLiteral("1000"));
    f.flash.set(QStringLiteral("1000"));
    for (int k = 1; k <= 4; ++k)
        f.counterPresets[static_cast<std::size_t>(k)].set(QStringLiteral("0"));
    // Every date field the current moment (its off field the same text),
    // every daily start the current time.
    session.calendar().setDefaults();
}

// Returns the message of a file that could not be opened; throws
// ConversionError for a text that does not convert.
std::optional<QString> sequence(Session& session, const StartUpOptions& options, bool& programRead)
{
    Controller& c = session.controller();
    ControllerState& s = c.mutableState();
    SetupModel& setup = session.setupModel();
    WindowCommands& window = session.window();

    c.rearmSound();
    setup.portName = QStringLiteral("LPT2");
    setup.outputByte = 0;
    setup.inputsActiveHigh = true;
    setup.outputsDisabled = false;
    setup.programSaved = false;
    setup.inputLabelColour = QStringLiteral("$0080FFFF");
    setup.outputLabelColour = QStringLiteral("$0080FFFF");
    c.clear();

    // The program file the settings file names, or the one given.
    setup.programPath = options.programFile.isEmpty()
                            ? readLastProgramPath(session.files().places().settingsFile)
                            : options.programFile;
    std::optional<QString> unread;
    if (isExistingFile(setup.programPath))
        unread = session.files().readProgram(setup.programPath);
    else if (!options.programFile.isEmpty())
        unread = readTextFile(setup.programPath, MaxIniFileBytes).error; // says why
    if (unread) {
        if (options.endAtUnreadableProgram)
            return unread;
        // Said at once, then the window starts as a new program.
        c.services().dialogs.showZendrellError(*unread + QLatin1Char('.'));
        setup.programPath.clear();
        programRead = false;
    }
    if (unread || !isExistingFile(setup.programPath))
        newProgramDefaults(session);

    session.portMenu().showOutputsDisabledNotice();
    c.view().portChanged();
    window.showFirstPage(Page::Controller);

    if (!options.portName.isEmpty())
        setup.portName = options.portName;
    c.selectPort(setup.portName);
    session.tester().showInputSense();
    for (bool& t : s.testerToggles)
        t = false;
    // A program file's output byte goes back on the port.
    c.commitOutputByte(setup.outputByte);

    // The tester's Send Dec: the Decimal field just written is read back.
    const QString decimal = c.testerDecimal().text();
    if (!decimal.isEmpty()) {
        setup.outputByte = static_cast<std::uint8_t>(toIntegerOrThrow(decimal) & 0xFF);
        c.showAndCommitOutputs(setup.outputByte);
    }

    session.tester().withdrawPollStop();
    s.stopRequested = true;
    session.tester().writePanelCaptions(setup.portName);
    c.view().portChanged();
    c.mutableLog().setCursor(0);
    return std::nullopt;
}

} // namespace

bool runStartUp(Session& session, const StartUpOptions& options)
{
    Dialogs& dialogs = session.controller().services().dialogs;
    try {
        bool programRead = true;
        if (const auto error = sequence(session, options, programRead)) {
            dialogs.showZendrellError(*error + QLatin1Char('.'));
            return false;
        }
        return programRead;
    } catch (const ConversionError& e) {
        dialogs.showZendrellError(e.report());
        return false;
    }
}

} // namespace zendrell
