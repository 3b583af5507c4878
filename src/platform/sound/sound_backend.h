#pragma once

#include "platform/sound/sound_finish_wait.h"

#include <QString>
#include <memory>

namespace zendrell {

// What actually makes the sound: a sound library, or a fake in tests.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Starts playing the wave file at `path`, or the default sound when `path`
    // is empty, and returns at once. The returned end is finished when the
    // playback is over, whichever way. Null when nothing could start (no sound
    // device, a file the library cannot read); `failure` then says why, for
    // the user ("no sound card found").
    virtual std::shared_ptr<FinishWait> start(const QString& path, QString& failure) = 0;
    // Stops whatever this backend is playing.
    virtual void stop() = 0;
};

} // namespace zendrell
