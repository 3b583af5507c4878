#pragma once

#include <functional>

namespace zendrell {

class Controller;

// The start-up defaults of the controller, in their order: flags and port
// name, Clear, the default presets (no program file loaded), the port
// selection, the first commit of the output byte and the Send Dec that lights
// its lamps, StopRequested. Shared by the window and the headless runner; the
// window adds its own steps (the Outputs Disabled label, the menu checks, the
// current page).
//
// `setUp`, where given, runs where a controller program file is taken in:
// after the defaults, before the port selection (the headless runner names
// its port there, so that no other port is ever selected).
//
// A step that meets a text that does not convert ends the sequence there with
// the "Zendrell" error box; returns whether every step was done.
bool startUp(Controller& controller, const std::function<void(Controller&)>& setUp = {});

} // namespace zendrell
