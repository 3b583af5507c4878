#pragma once

#include <functional>

namespace zendrell {

class Session;
struct SetupModel;

// The controller's start-up defaults, in their order: flags and port name,
// Clear, the default presets (no program file loaded), the port selection,
// the first commit of the output byte and the Send Dec that lights its
// lamps, StopRequested.
//
// A step that meets a text that does not convert ends the sequence there with
// the "Zendrell" error box; returns whether every step was done.
// `takeSetup` runs after the defaults, before the port is selected.
bool startControllerDefaults(Session& session, const std::function<void(SetupModel&)>& takeSetup);

} // namespace zendrell
