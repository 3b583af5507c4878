#pragma once

namespace zendrell {

class Session;

// The controller's start-up defaults, in their order: flags and port name,
// Clear, the default presets (no program file loaded), the port selection,
// the first commit of the output byte and the Send Dec that lights its
// lamps, StopRequested.
//
// A step that meets a text that does not convert ends the sequence there with
// the "Zendrell" error box; returns whether every step was done.
bool startControllerDefaults(Session& session);

} // namespace zendrell
