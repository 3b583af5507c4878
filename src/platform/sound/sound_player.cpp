/*
 * Plays one sound at a time: plan() picks the file and the longest wait, start() hands the file to
 * the backend, and only playSync() waits for the end. failing_ lasts from play to play, so a run
 * of failures reaches onTrouble once.
 */
#include "platform/sound/sound_player.h"

#include "platform/sound/sound_wave.h"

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
    // A 3000 ms wave with a 2000 ms margin gives a longest wait of 5000 ms.
    return Plan{path, *length + timing_.margin};
}

void SoundPlayer::failed(const QString& failure)
{
    if (failing_)
        return;
    failing_ = true;
    if (onTrouble)
        onTrouble(QStringLiteral("Sound failing: ") + failure);
}

std::shared_ptr<FinishWait> SoundPlayer::start(const QString& path, std::chrono::milliseconds* longestWait)
{
    // Comes before plan(), so even a file that is then rejected silences the previous sound.
    backend_->stop();
    const auto what = plan(path);
    if (!what) {
        failed(QStringLiteral("cannot play %1: not a PCM wave file").arg(path));
        return nullptr;
    }
    *longestWait = what->longestWait;
    QString failure;
    auto done = backend_->start(what->file, failure);
    if (!done)
        failed(failure);
    else
        failing_ = false;
    return done;
}

void SoundPlayer::playSync(const QString& path)
{
    std::chrono::milliseconds longestWait{0};
    const auto done = start(path, &longestWait);
    // False means the limit passed or giveUpWaiting held; the sound may still be playing, so it is
    // stopped.
    if (done && !done->waitFor(longestWait, giveUpWaiting))
        backend_->stop();
}

void SoundPlayer::playAsync(const QString& path)
{
    std::chrono::milliseconds longestWait{0};
    start(path, &longestWait);
}

} // namespace zendrell
