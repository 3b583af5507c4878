#pragma once

#include "labels/label_colours.h"
#include "page.h"

#include <QString>

namespace zendrell {

class CalendarEditor;
class ColourChooser;
class Controller;
class FileCommands;
class IoTester;
struct SetupModel;

// Which label panel a colour is for.
enum class LabelPanel { Inputs, Outputs };

// The window's own commands: changing the page, the first showing, a request
// to close, the label colours. The window calls them and draws what they
// leave in the core; none of their rules lives in a widget.
class WindowCommands {
public:
    WindowCommands(Controller& controller, SetupModel& setup, CalendarEditor& calendar, FileCommands& files,
                   IoTester& tester);
    ~WindowCommands();
    WindowCommands(const WindowCommands&) = delete;
    WindowCommands& operator=(const WindowCommands&) = delete;

    // The user changed to `page`: the bottom row follows, and the page's
    // entry actions run. Entering the I/O Tester page stops a run and then
    // polls the inputs: this returns only when the polling has ended (the
    // Program Code page entered, or the window closing), every other page
    // change running inside it.
    void enterPage(Page page);
    // The page shown after start-up, without its entry actions.
    void showFirstPage(Page page) { page_ = page; }
    Page currentPage() const { return page_; }
    const BottomRow& bottomRow() const { return bottomRow_; }

    // A run stopped with "Error in Line N": the code editor puts its cursor
    // on line N (View::showCodeLine) at once while the Program Code page is
    // shown, else when that page is next entered, unless the code has
    // changed by then.
    void codeErrorAt(int line);
    // The line still to be shown, 0 for none.
    int pendingCodeLine() const { return pendingCodeLine_; }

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

    // The window's colour chooser (none: every choice counts as cancelled).
    void setColourChooser(ColourChooser* chooser) { chooser_ = chooser; }
    // "&Input Colour" / "&Output Colour": one chooser for both, opened on
    // the colour last chosen in it (black the first time). A confirmed colour
    // becomes that panel's colour text and marks the program changed; it shows
    // at the next entry to the Controller page.
    void chooseLabelColour(LabelPanel panel);

    // Paints the label captions from the two label colour texts. Throws
    // ConversionError at the first label whose text does not read.
    void paintLabelColours();
    // The Controller page's captions take the label fields' texts.
    void copyLabelsToCaptions();
    const LabelColours& labelColours() const { return labelColours_; }

private:
    void enterTester();
    void enterController();
    void showPendingCodeLine();

    Controller& controller_;
    SetupModel& setup_;
    CalendarEditor& calendar_;
    FileCommands& files_;
    IoTester& tester_;
    ColourChooser* chooser_ = nullptr;
    ColourValue lastChosenColour_ = colours::Black;
    LabelColours labelColours_;
    Page page_ = Page::Controller;
    BottomRow bottomRow_;
    bool shownOnce_ = false;
    int pendingCodeLine_ = 0;
    unsigned pendingCodeRevision_ = 0;
};

} // namespace zendrell
