#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zendrell {

// The end of one playback. The sound library reports it from a thread of its
// own, possibly before the player has even started waiting, so the flag is
// kept and a later wait sees it at once.
class FinishWait {
public:
    // Marks the playback as ended; safe from any thread, any number of times.
    void finish();
    bool finished() const;
    // Blocks until the playback has ended or the limit has passed; true when
    // it ended in time.
    bool waitFor(std::chrono::milliseconds limit);
    // The same, and gives up early once `giveUp` holds: it is asked every
    // `every` while the wait lasts (a flag raised by a signal handler cannot
    // wake the wait itself).
    bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& giveUp,
                 std::chrono::milliseconds every = std::chrono::milliseconds(10));

private:
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

} // namespace zendrell
