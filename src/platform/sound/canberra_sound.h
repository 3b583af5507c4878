#pragma once

#include "platform/sound/sound_backend.h"
#include "platform/sound/sound_player.h"

#include <memory>

struct ca_context;
struct ca_proplist;
class QTemporaryFile;

namespace zendrell {

// Plays through libcanberra (ALSA or PulseAudio, whichever its drivers find).
// The default sound is the theme's "bell" event; where the theme has none, a
// short tone written once to a temporary wave file.
class CanberraBackend final : public SoundBackend {
public:
    CanberraBackend();
    ~CanberraBackend() override;
    CanberraBackend(const CanberraBackend&) = delete;
    CanberraBackend& operator=(const CanberraBackend&) = delete;

    std::shared_ptr<FinishWait> start(const QString& path, QString& failure) override;
    void stop() override;

private:
    struct ContextDeleter {
        void operator()(ca_context* context) const;
    };
    struct ProplistDeleter {
        void operator()(ca_proplist* props) const;
    };
    using Proplist = std::unique_ptr<ca_proplist, ProplistDeleter>;

    std::shared_ptr<FinishWait> play(const Proplist& props, int* error);
    std::shared_ptr<FinishWait> playFile(const QString& path, int* error);
    std::shared_ptr<FinishWait> playDefault(int* error);
    // Why a play failed, for the user: no sound card at all, or the library's
    // reason.
    static QString failureText(const QString& what, int error);
    // The fallback tone, written on first use; empty when it cannot be written.
    QString toneFile();

    // Declared before the context so that it outlives every playback.
    std::unique_ptr<QTemporaryFile> tone_;
    std::unique_ptr<ca_context, ContextDeleter> context_;
    int contextError_ = 0;
};

// The sound of the window and the runner: a SoundPlayer on libcanberra.
class CanberraSound final : public SoundPlayer {
public:
    CanberraSound() : SoundPlayer(std::make_unique<CanberraBackend>()) {}
    explicit CanberraSound(Timing timing) : SoundPlayer(std::make_unique<CanberraBackend>(), timing) {}
};

} // namespace zendrell
