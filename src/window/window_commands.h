#pragma once

#include "page.h"

#include <QString>

namespace zendrell {

class CalendarEditor;
class Controller;
class FileCommands;
class PortMenu;
struct SetupModel;

// The window's own commands: changing the page, the first showing, a request
// to close, the label colours. The window calls them and draws what they
// leave in the core; none of their rules lives in a widget.
class WindowCommands {
public:
    WindowCommands(Controller& controller, SetupModel& setup, CalendarEditor& calendar, FileCommands& files)
        : controller_(controller), setup_(setup), calendar_(calendar), files_(files) {}

    // The user changed to `page`: the bottom row follows, and the page's
    // entry actions run.
    void enterPage(Page page);
    // The page shown after start-up, without its entry actions.
    void showFirstPage(Page page) { page_ = page; }
    Page currentPage() const { return page_; }
    const BottomRow& bottomRow() const { return bottomRow_; }

    // The window is shown: the first time, the event log is blanked.
    void windowShown();
    // The "&Close" button and "E&xit": the rule being evaluated ends at
    // once. The window then asks to close (requestClose).
    void closeChosen();
    // The window is asked to close: a run or the tester's polling waiting
    // beneath is told to stop; while the outputs are on, "Reset Output Port
    // to zero before closing?"; while the program is not saved, "Save Current
    // Program?". Cancel (or a Save All with nowhere to save) keeps the window
    // open and lets whatever waits beneath go on; a failed save keeps it open
    // with the stop requests standing. Returns whether the window may close.
    bool requestClose();

    // The flag that ends the I/O tester's polling loop. The tester attaches
    // its own; until then these commands keep one.
    void attachTesterPollStop(bool* flag) { pollStop_ = flag ? flag : &ownPollStop_; }
    bool testerPollStop() const { return *pollStop_; }
    void setTesterPollStop(bool stop) { *pollStop_ = stop; }

    // A colour was chosen for the input (or output) label panels, as a colour
    // text; it shows at the next entry to the Controller page.
    void labelColourChosen(bool inputs, const QString& colourText);
    // The Controller page shows the label fields' texts as captions in the
    // label colours: taken when that page is entered.
    void applyLabels();
    // Colours the label panels with the set-up's two colour texts. Throws
    // ConversionError for a text that does not read; the panels it had not
    // reached keep their colours.
    void colourLabelPanels();
    // The colour texts the label panels show now.
    const QString& shownInputColour() const { return shownInputColour_; }
    const QString& shownOutputColour() const { return shownOutputColour_; }

private:
    Controller& controller_;
    SetupModel& setup_;
    CalendarEditor& calendar_;
    FileCommands& files_;
    bool ownPollStop_ = false;
    bool* pollStop_ = &ownPollStop_;
    Page page_ = Page::Controller;
    BottomRow bottomRow_;
    bool shownOnce_ = false;
    QString shownInputColour_ = QStringLiteral("$0080FFFF");
    QString shownOutputColour_ = QStringLiteral("$0080FFFF");
};

} // namespace zendrell
