#pragma once

namespace zendrell {

class Controller;
class IoTester;
struct SetupModel;

// The "&Port" menu: the port in use, the sense of the inputs and whether the
// outputs may be written. Its marks are the set-up model's port settings.
class PortMenu {
public:
    PortMenu(Controller& controller, SetupModel& setup, IoTester& tester)
        : controller_(controller), setup_(setup), tester_(tester) {}

    // Opening the menu counts as a change, whether or not an item is chosen.
    void opened();
    // "LPT1" (1) or "LPT2" (2): selects that port unless its item is checked
    // already; nothing is written to the new port and the old one keeps its
    // byte. Checked or not, the tester's panel captions are written anew
    // from the port name.
    void chooseLpt(int which);
    // "Set Inputs Active High": flips the input sense; the tester's
    // input-sense text follows.
    void toggleInputSense();
    // "Disable Outputs (1 - 8)": while checked nothing is written to the
    // port. Unchecking does not rewrite it.
    void toggleOutputsDisabled();
    // Whether the yellow "Outputs Disabled" notice of the Controller page
    // shows: exactly while the item is checked, which is also what keeps the
    // port from being written. One state, so the three cannot disagree.
    bool outputsDisabledNoticeShown() const;
    // A program file was loaded: its port in use with the LPT marks, the
    // input sense with its text and the tester's captions. Nothing is written
    // to the port. Throws ConversionError for a port name that does not
    // convert.
    void applyLoadedSettings();

private:
    Controller& controller_;
    SetupModel& setup_;
    IoTester& tester_;
};

} // namespace zendrell
