#pragma once

#include <cstdint>

namespace zendrell {

// What the controller shows. The window implements it; every call is a hint to
// repaint one thing from the controller's state, made only when that thing
// changed. All have empty defaults so a viewer overrides what it shows.
class View {
public:
    virtual ~View() = default;
    virtual void logLineChanged(int index) { (void)index; }
    virtual void logCleared() {}
    // bit n-1 = lamp n
    virtual void inputLampsChanged(std::uint8_t lamps) { (void)lamps; }
    virtual void outputLampsChanged(std::uint8_t lamps) { (void)lamps; }
    // Run/Stop enabled, menus, code editor read-only, run animation.
    virtual void controlsChanged() {}
    // Timer animation k (1-4) was hidden, started or stopped.
    virtual void timerAnimationChanged(int k) { (void)k; }
    // The port settings: which of LPT1/LPT2 carries the check mark, the port
    // address, the input sense, the disabled outputs and their notice.
    virtual void portChanged() {}
    // The bottom row's buttons were shown or hidden (a page change).
    virtual void bottomRowChanged() {}
    // The Controller page was entered: its run wheel shows.
    virtual void showRunWheel() {}
    // The Controller page's label captions and colours were taken anew.
    virtual void labelsChanged() {}
    // The scan meter's text (Controller::scanMeter()) changed.
    virtual void scanMeterChanged() {}
    // The code editor is to put its cursor at the start of line `line`
    // (from 1, every line counted), and show it.
    virtual void showCodeLine(int line) { (void)line; }

    // --- The I/O Tester page ---
    // Its eight output lamps d1-d8 (bit n-1 = lamp n).
    virtual void testerOutputLampsChanged(std::uint8_t lamps) { (void)lamps; }
    // Its five input lamps i1-i5 (bit n-1 = lamp n).
    virtual void testerInputLampsChanged(std::uint8_t lamps) { (void)lamps; }
    // Its decimal and hexadecimal read-outs of the inputs.
    virtual void testerReadoutChanged() {}
    // Its two panel captions and the input-sense text.
    virtual void testerCaptionsChanged() {}
};

} // namespace zendrell
