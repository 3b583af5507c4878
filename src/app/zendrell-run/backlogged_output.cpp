#include "backlogged_output.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace zendrell {

// Owned by the device and by its writer thread alike, so that a thread left
// stalled at the end of the process never meets a destroyed object.
struct BackloggedOutput::Shared {
    int fd;
    qsizetype limit;
    std::mutex mutex;
    std::condition_variable wake;    // something to write, or the end
    std::condition_variable drained; // the backlog was written out
    std::deque<QByteArray> backlog;
    qsizetype queued = 0;
    bool writing = false; // a batch is being handed to the stream
    bool ending = false;
    bool lost = false; // a write failed: the stream is gone
    bool direct = true; // written at once, until startBacklog()
    std::uint64_t dropped = 0;
    std::function<void(std::uint64_t)> onDropped;

    // Hands every byte to the stream; false when it cannot take them.
    bool writeAll(QByteArrayView bytes)
    {
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !backlog.empty() || ending; });
            if (backlog.empty())
                return;
            QByteArray batch;
            while (!backlog.empty() && batch.size() < 64 * 1024) {
                batch += backlog.front();
                queued -= backlog.front().size();
                backlog.pop_front();
            }
            writing = true;
            lock.unlock();
            const bool ok = writeAll(batch);
            lock.lock();
            writing = false;
            if (!ok) {
                lost = true;
                backlog.clear();
                queued = 0;
                drained.notify_all();
                return;
            }
            // The reader is back: what it missed is told once, now.
            if (dropped > 0 && onDropped) {
                const std::uint64_t n = dropped;
                dropped = 0;
                const auto told = onDropped;
                lock.unlock();
                told(n);
                lock.lock();
            }
            if (backlog.empty())
                drained.notify_all();
        }
    }
};

BackloggedOutput::BackloggedOutput(int fd, qsizetype backlogBytes) : shared_(std::make_shared<Shared>())
{
    shared_->fd = fd;
    shared_->limit = backlogBytes;
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

BackloggedOutput::~BackloggedOutput()
{
    const bool written = drain(FinalDrainMs);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        shared_->onDropped = nullptr;
        if (!written) {
            // Still stalled: nothing more is handed to it.
            shared_->backlog.clear();
            shared_->queued = 0;
        }
        shared_->wake.notify_all();
    }
    if (!thread_.joinable())
        return;
    if (written)
        thread_.join();
    else
        thread_.detach(); // it keeps its share and ends with the process
}

bool BackloggedOutput::drain(int ms)
{
    std::unique_lock lock(shared_->mutex);
    return shared_->drained.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return shared_->lost || (shared_->backlog.empty() && !shared_->writing);
    }) && !shared_->lost;
}

void BackloggedOutput::setOnDropped(std::function<void(std::uint64_t)> told)
{
    std::lock_guard lock(shared_->mutex);
    shared_->onDropped = std::move(told);
}

void BackloggedOutput::startBacklog()
{
    std::lock_guard lock(shared_->mutex);
    shared_->direct = false;
}

bool BackloggedOutput::put(QByteArrayView bytes)
{
    std::lock_guard lock(shared_->mutex);
    if (shared_->lost || shared_->ending)
        return false;
    if (shared_->direct) {
        shared_->lost = !shared_->writeAll(bytes);
        return !shared_->lost;
    }
    // The thread starts with the first write: a run that says nothing never
    // has one.
    if (!thread_.joinable())
        thread_ = std::thread([s = shared_] { s->run(); });
    if (shared_->queued + bytes.size() > shared_->limit) {
        shared_->dropped += static_cast<std::uint64_t>(std::max<qsizetype>(1, bytes.count('\n')));
        return true;
    }
    shared_->backlog.emplace_back(bytes.toByteArray());
    shared_->queued += bytes.size();
    shared_->wake.notify_one();
    return true;
}

qint64 BackloggedOutput::writeData(const char* data, qint64 size)
{
    return put(QByteArrayView(data, size)) ? size : -1;
}

} // namespace zendrell
