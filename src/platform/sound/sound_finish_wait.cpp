/*
 * Lets a thread wait, within a time limit, for an end reported through a flag that a mutex guards
 * and a condition variable announces.
 */
#include "platform/sound/sound_finish_wait.h"

#include <algorithm>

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

bool FinishWait::waitFor(std::chrono::milliseconds limit, const std::function<bool()>& giveUp,
                         std::chrono::milliseconds every)
{
    if (!giveUp)
        return waitFor(limit);
    const auto end = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    while (!done_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        // giveUp runs unlocked, so a slow one cannot hold up finish(), and it may call finished()
        // without deadlocking.
        lock.unlock();
        const bool abandon = giveUp();
        lock.lock();
        // The end may have come while the lock was released, so done_ is read again.
        if (abandon)
            return done_;
        ended_.wait_until(lock, std::min(end, now + every), [this] { return done_; });
    }
    return true;
}

} // namespace zendrell
