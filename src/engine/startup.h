#pragma once

namespace zendrell {

class Controller;

// The start-up defaults of the controller, in their order: flags and port
// name, Clear, the default presets (no program file loaded), the port
// selection, the first commit of the output byte and the Send Dec that lights
// its lamps, StopRequested. Shared by the window and the headless runner; the
// window adds its own steps (the Outputs Disabled label, the menu checks, the
// current page).
//
// A step that meets a text that does not convert ends the sequence there with
// the "Zendrell" error box; returns whether every step was done.
bool startUp(Controller& controller);

} // namespace zendrell
