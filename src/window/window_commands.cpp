/*
 * Carries out page changes, closing and label colours by writing the set-up model and the
 * controller's state, then telling the view what changed. A chosen label colour travels in two
 * steps: it is stored in the set-up first, and the shown copy follows at applyLabels or
 * colourLabelPanels. Closing works through two stop requests, the tester's and the controller's,
 * and returns its decision to the caller.
 */
#include "window_commands.h"

#include "calendar/calendar_editor.h"
#include "engine/controller.h"
#include "file_commands.h"
#include "labels/colour_text.h"

namespace zendrell {

void WindowCommands::enterPage(Page page)
{
    page_ = page;
    bottomRow_ = bottomRowAfter(page, bottomRow_);
    View& view = controller_.view();
    // Told only after page_ and bottomRow_ are set, so a view that reads them back gets the new
    // page.
    view.bottomRowChanged();
    switch (page) {
    case Page::IoTester:
        controller_.stop();
        break;
    case Page::Controller:
        view.showRunWheel();
        // Every real output off, also during a run.
        setup_.outputByte = 0;
        controller_.showAndCommitOutputs(0);
        applyLabels();
        break;
    case Page::Dates:
        calendar_.datesPageEntered();
        break;
    case Page::DailyEvents:
        calendar_.dailyPageEntered();
        break;
    default:
        break;
    }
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
    const bool pollStopBefore = testerPollStop();
    const bool stopBefore = state.stopRequested;
    auto stay = [&] {
        setTesterPollStop(pollStopBefore);
        state.stopRequested = stopBefore;
        return false;
    };
    setTesterPollStop(true);
    state.stopRequested = true;

    Dialogs& dialogs = controller_.services().dialogs;
    const QString title = QStringLiteral("Confirm");
    // With the outputs disabled, a byte such as 5 raises no question.
    if (setup_.outputByte != 0 && !setup_.outputsDisabled) {
        switch (dialogs.ask(title, QStringLiteral("Reset Output Port to zero before closing?"), BoxPlacement::ProgramError)) {
        case Answer::Cancel:
            return stay();
        case Answer::Yes:
            setup_.outputByte = 0;
            // A Cancel at the next question restores the stop requests but not this byte: the
            // outputs stay at zero.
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
    // Raised again, so both stand on the way out whatever the questions and the save did to them.
    setTesterPollStop(true);
    state.stopRequested = true;
    // Also set after a No, so a second request to close does not ask about saving again.
    setup_.programSaved = true;
    return true;
}

void WindowCommands::labelColourChosen(bool inputs, const QString& colourText)
{
    (inputs ? setup_.inputLabelColour : setup_.outputLabelColour) = colourText;
    setup_.programSaved = false;
}

void WindowCommands::colourLabelPanels()
{
    // Called only for its exception: the result is dropped and the text itself is kept. The view
    // is told only once both texts have been read.
    toColourOrThrow(setup_.inputLabelColour);
    shownInputColour_ = setup_.inputLabelColour;
    toColourOrThrow(setup_.outputLabelColour);
    shownOutputColour_ = setup_.outputLabelColour;
    controller_.view().labelsChanged();
}

void WindowCommands::applyLabels()
{
    // Captions count from 1, inputs to 5 and outputs to 8; index 0 is left alone.
    for (int n = 1; n <= 5; ++n)
        setup_.inputCaptions[static_cast<std::size_t>(n)] = setup_.inputLabels[static_cast<std::size_t>(n)].text();
    for (int n = 1; n <= 8; ++n)
        setup_.outputCaptions[static_cast<std::size_t>(n)] = setup_.outputLabels[static_cast<std::size_t>(n)].text();
    shownInputColour_ = setup_.inputLabelColour;
    shownOutputColour_ = setup_.outputLabelColour;
    controller_.view().labelsChanged();
}

} // namespace zendrell
