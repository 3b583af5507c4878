#include "window_commands.h"

#include "base/conversion_error.h"
#include "calendar/calendar_editor.h"
#include "engine/controller.h"
#include "file_commands.h"
#include "labels/colour_chooser.h"
#include "tester/io_tester.h"

#include <utility>

namespace zendrell {

WindowCommands::WindowCommands(Controller& controller, SetupModel& setup, CalendarEditor& calendar,
                               FileCommands& files, IoTester& tester)
    : controller_(controller), setup_(setup), calendar_(calendar), files_(files), tester_(tester)
{
    controller_.setLineErrorHandler([this](int line) { codeErrorAt(line); });
}

WindowCommands::~WindowCommands()
{
    controller_.setLineErrorHandler({});
}

void WindowCommands::codeErrorAt(int line)
{
    pendingCodeLine_ = line;
    pendingCodeRevision_ = setup_.code.revision();
    if (page_ == Page::ProgramCode)
        showPendingCodeLine();
}

void WindowCommands::showPendingCodeLine()
{
    const int line = std::exchange(pendingCodeLine_, 0);
    if (line > 0 && setup_.code.revision() == pendingCodeRevision_)
        controller_.view().showCodeLine(line);
}

void WindowCommands::enterPage(Page page)
{
    page_ = page;
    bottomRow_ = bottomRowAfter(page, bottomRow_);
    controller_.view().bottomRowChanged();
    try {
        switch (page) {
        case Page::IoTester:
            enterTester();
            break;
        case Page::ProgramCode:
            // Ends every polling loop; a stopped run stays stopped.
            tester_.requestPollStop();
            showPendingCodeLine();
            break;
        case Page::Controller:
            enterController();
            break;
        case Page::Dates:
            calendar_.datesPageEntered();
            break;
        case Page::DailyEvents:
            calendar_.dailyPageEntered();
            break;
        case Page::LabelsEvents:
        case Page::TimersCounters:
        case Page::QuickHelp:
            break;
        }
    } catch (const ConversionError& e) {
        controller_.services().dialogs.showZendrellError(e.report());
    }
}

void WindowCommands::enterTester()
{
    // A "Stopped" line even when nothing ran. A run stopped here stays
    // suspended beneath the polling until it ends.
    controller_.stop();
    tester_.withdrawPollStop();
    tester_.poll();
}

void WindowCommands::enterController()
{
    controller_.view().showRunWheel();
    // Every real output off, also during a run.
    setup_.outputByte = 0;
    controller_.showAndCommitOutputs(0);
    paintLabelColours();
    copyLabelsToCaptions();
}

void WindowCommands::windowShown()
{
    if (shownOnce_)
        return;
    shownOnce_ = true;
    controller_.blankLog();
}

void WindowCommands::closeChosen()
{
    controller_.mutableState().lineDone = true;
}

bool WindowCommands::requestClose()
{
    ControllerState& state = controller_.mutableState();
    // Cancel puts the two stop requests back as they were, so a run or a
    // polling loop waiting beneath goes on (and an idle controller stays idle).
    const bool pollStopBefore = tester_.pollStopRequested();
    const bool stopBefore = state.stopRequested;
    auto stay = [&] {
        if (!pollStopBefore)
            tester_.withdrawPollStop();
        state.stopRequested = stopBefore;
        return false;
    };
    tester_.requestPollStop();
    state.stopRequested = true;

    Dialogs& dialogs = controller_.services().dialogs;
    const QString title = QStringLiteral("Confirm");
    if (setup_.outputByte != 0 && !setup_.outputsDisabled) {
        switch (dialogs.ask(title, QStringLiteral("Reset Output Port to zero before closing?"), BoxPlacement::ProgramError)) {
        case Answer::Cancel:
            return stay();
        case Answer::Yes:
            setup_.outputByte = 0;
            controller_.commitOutputByte(0);
            controller_.clear();
            break;
        case Answer::No:
            break;
        }
    }
    if (!setup_.programSaved) {
        switch (dialogs.ask(title, QStringLiteral("Save Current Program?"), BoxPlacement::ProgramError)) {
        case Answer::Cancel:
            return stay();
        case Answer::Yes:
            switch (files_.saveAll()) {
            case FileCommands::SaveOutcome::Saved:
                break;
            case FileCommands::SaveOutcome::Cancelled:
                return stay();
            case FileCommands::SaveOutcome::Failed:
                return false; // the box has told why; what waits beneath ends
            }
            break;
        case Answer::No:
            break;
        }
    }
    tester_.requestPollStop();
    // The window goes: a scan waiting beneath drives nothing more, so the
    // port keeps what the questions left on it.
    controller_.haltForClosing();
    setup_.programSaved = true;
    return true;
}

void WindowCommands::chooseLabelColour(LabelPanel panel)
{
    if (!chooser_)
        return;
    const std::optional<ColourValue> chosen = chooser_->chooseColour(lastChosenColour_);
    if (!chosen)
        return;
    lastChosenColour_ = *chosen;
    (panel == LabelPanel::Inputs ? setup_.inputLabelColour : setup_.outputLabelColour) = colourText(*chosen);
    setup_.programSaved = false;
}

void WindowCommands::paintLabelColours()
{
    try {
        labelColours_.paint(setup_.inputLabelColour, setup_.outputLabelColour);
    } catch (const ConversionError&) {
        // The labels painted before the failure show their new colour.
        controller_.view().labelsChanged();
        throw;
    }
    controller_.view().labelsChanged();
}

void WindowCommands::copyLabelsToCaptions()
{
    for (std::size_t n = 1; n <= 5; ++n)
        setup_.inputCaptions[n] = setup_.inputLabels[n].text();
    for (std::size_t n = 1; n <= 8; ++n)
        setup_.outputCaptions[n] = setup_.outputLabels[n].text();
    controller_.view().labelsChanged();
}

} // namespace zendrell
