#include "window_commands.h"

#include "calendar/calendar_editor.h"
#include "engine/controller.h"

namespace zendrell {

void WindowCommands::enterPage(Page page)
{
    page_ = page;
    bottomRow_ = bottomRowAfter(page, bottomRow_);
    View& view = controller_.view();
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

bool WindowCommands::requestClose()
{
    controller_.abandonScan();
    return true;
}

void WindowCommands::labelColourChosen(bool inputs, const QString& colourText)
{
    (inputs ? setup_.inputLabelColour : setup_.outputLabelColour) = colourText;
    setup_.programSaved = false;
}

void WindowCommands::applyLabels()
{
    for (int n = 1; n <= 5; ++n)
        setup_.inputCaptions[static_cast<std::size_t>(n)] = setup_.inputLabels[static_cast<std::size_t>(n)].text();
    for (int n = 1; n <= 8; ++n)
        setup_.outputCaptions[static_cast<std::size_t>(n)] = setup_.outputLabels[static_cast<std::size_t>(n)].text();
    shownInputColour_ = setup_.inputLabelColour;
    shownOutputColour_ = setup_.outputLabelColour;
    controller_.view().labelsChanged();
}

} // namespace zendrell
