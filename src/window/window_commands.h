#pragma once

#include "page.h"

#include <QString>

namespace zendrell {

class CalendarEditor;
class Controller;
class PortMenu;
struct SetupModel;

// The window's own commands: changing the page, the first showing, a request
// to close, the label colours. The window calls them and draws what they
// leave in the core; none of their rules lives in a widget.
class WindowCommands {
public:
    WindowCommands(Controller& controller, SetupModel& setup, CalendarEditor& calendar)
        : controller_(controller), setup_(setup), calendar_(calendar) {}

    // The user changed to `page`: the bottom row follows, and the page's
    // entry actions run.
    void enterPage(Page page);
    // The page shown after start-up, without its entry actions.
    void showFirstPage(Page page) { page_ = page; }
    Page currentPage() const { return page_; }
    const BottomRow& bottomRow() const { return bottomRow_; }

    // The window is shown: the first time, the event log is blanked.
    void windowShown();
    // The window is asked to close. Returns whether it may close. A scan
    // running beneath this ends after its current line and scan.
    bool requestClose();

    // A colour was chosen for the input (or output) label panels, as a colour
    // text; it shows at the next entry to the Controller page.
    void labelColourChosen(bool inputs, const QString& colourText);
    // The Controller page shows the label fields' texts as captions in the
    // label colours: taken when that page is entered.
    void applyLabels();
    // The colour texts the label panels show now.
    const QString& shownInputColour() const { return shownInputColour_; }
    const QString& shownOutputColour() const { return shownOutputColour_; }

private:
    Controller& controller_;
    SetupModel& setup_;
    CalendarEditor& calendar_;
    Page page_ = Page::Controller;
    BottomRow bottomRow_;
    bool shownOnce_ = false;
    QString shownInputColour_;
    QString shownOutputColour_;
};

} // namespace zendrell
