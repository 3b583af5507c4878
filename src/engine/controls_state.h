#pragma once

namespace zendrell {

// The window's controls that the run and stop procedures switch.
struct ControlsState {
    bool runEnabled = true;
    bool stopEnabled = false;
    bool menusEnabled = true;
    bool codeReadOnly = false;
    bool runAnimating = false;

    bool running() const { return stopEnabled && !runEnabled; }
};

enum class TimerAnimation { Hidden, Playing, Still };

} // namespace zendrell
