/*
 * Lets a caller wait, up to a limit, for an end reported elsewhere; the flag stays set, so a wait
 * begun after finish() returns at once.
 */
#include "platform/sound_finish_wait.h"

namespace zendrell {

void FinishWait::finish()
{
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
}

bool FinishWait::finished() const
{
    const std::lock_guard lock(mutex_);
    return done_;
}

bool FinishWait::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] { return done_; });
}

} // namespace zendrell
