/*
 * Turns a path into a file and a longest wait, then hands the file to the backend. Both play calls
 * go through start(); only playSync() then waits, and it stops the backend when the limit runs
 * out.
 */
#include "platform/sound_player.h"

#include "platform/sound_wave.h"

#include <QFileInfo>

namespace zendrell {

SoundPlayer::SoundPlayer(std::unique_ptr<SoundBackend> backend, Timing timing)
    : backend_(std::move(backend)), timing_(timing)
{
}

SoundPlayer::~SoundPlayer()
{
    backend_->stop();
}

std::optional<SoundPlayer::Plan> SoundPlayer::plan(const QString& path) const
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Plan{QString(), timing_.defaultSound};
    const auto length = waveDuration(path);
    if (!length)
        return std::nullopt;
    return Plan{path, *length + timing_.margin};
}

std::shared_ptr<FinishWait> SoundPlayer::start(const QString& path, std::chrono::milliseconds* longestWait)
{
    // Stopped before the plan is made, so a file that cannot be played still silences the previous
    // sound.
    backend_->stop();
    const auto what = plan(path);
    if (!what)
        return nullptr;
    *longestWait = what->longestWait;
    return backend_->start(what->file);
}

void SoundPlayer::playSync(const QString& path)
{
    std::chrono::milliseconds longestWait{0};
    const auto done = start(path, &longestWait);
    if (done && !done->waitFor(longestWait))
        backend_->stop();
}

void SoundPlayer::playAsync(const QString& path)
{
    std::chrono::milliseconds longestWait{0};
    start(path, &longestWait);
}

} // namespace zendrell
