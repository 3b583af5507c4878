#pragma once

#include "host/sound.h"
#include "platform/sound/sound_backend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zendrell {

// Wave-file playback over a backend. A missing file (or an empty path) plays
// the default sound; a file that is not a PCM wave file plays nothing. One
// sound at a time: a new one stops the one still playing. A synchronous play
// never waits longer than the sound's length plus a margin, so a library that
// never reports the end (or a file that lies about its length) cannot hang
// the caller, and it ends at once when told to give up (a stop signal).
//
// A sound that cannot be played is no error for the caller, but the user is
// told once: onTrouble gets one line when sounds start failing, and again
// only after a sound has played since.
class SoundPlayer : public Sound {
public:
    struct Timing {
        // Added to a wave file's length for the longest synchronous wait.
        std::chrono::milliseconds margin{2000};
        // The longest synchronous wait for the default sound.
        std::chrono::milliseconds defaultSound{5000};
    };

    explicit SoundPlayer(std::unique_ptr<SoundBackend> backend, Timing timing);
    explicit SoundPlayer(std::unique_ptr<SoundBackend> backend) : SoundPlayer(std::move(backend), Timing{}) {}
    ~SoundPlayer() override;

    void playSync(const QString& path) override;
    void playAsync(const QString& path) override;

    // "Sound failing: no sound card found", "Sound failing: cannot play
    // /home/me/bell.wav: not a PCM wave file": once per spell of failures.
    std::function<void(const QString&)> onTrouble;
    // Asked while a synchronous play waits; when it holds, the sound is
    // stopped and the play returns.
    std::function<bool()> giveUpWaiting;

private:
    struct Plan {
        QString file; // empty: the default sound
        std::chrono::milliseconds longestWait;
    };
    std::optional<Plan> plan(const QString& path) const;
    std::shared_ptr<FinishWait> start(const QString& path, std::chrono::milliseconds* longestWait);
    void failed(const QString& failure);

    std::unique_ptr<SoundBackend> backend_;
    Timing timing_;
    bool failing_ = false;
};

} // namespace zendrell
