#pragma once

namespace zendrell {

class Session;

// The controller's start-up defaults, in their order: flags, port name and
// label colours, Clear, the label colours painted and the default presets (no
// program file loaded), the port selection and the tester's input-sense text,
// the first commit of the output byte and the Send Dec that lights its lamps,
// the stop flags, the tester's panel captions.
//
// A step that meets a text that does not convert ends the sequence there with
// the "Zendrell" error box; returns whether every step was done.
bool startControllerDefaults(Session& session);

} // namespace zendrell
