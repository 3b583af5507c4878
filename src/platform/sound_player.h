#pragma once

#include "base/sound.h"
#include "platform/sound_backend.h"

#include <chrono>
#include <memory>
#include <optional>

namespace zendrell {

// Wave-file playback over a backend. A missing file (or an empty path) plays
// the default sound; a file that is not a PCM wave file plays nothing. One
// sound at a time: a new one stops the one still playing. A synchronous play
// never waits longer than the sound's length plus a margin, so a library that
// never reports the end (or a file that lies about its length) cannot hang
// the caller.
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

private:
    struct Plan {
        QString file; // empty: the default sound
        std::chrono::milliseconds longestWait;
    };
    std::optional<Plan> plan(const QString& path) const;
    std::shared_ptr<FinishWait> start(const QString& path, std::chrono::milliseconds* longestWait);

    std::unique_ptr<SoundBackend> backend_;
    Timing timing_;
};

} // namespace zendrell
