#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace zendrell {

// A standard stream (standard output, standard error) that the caller never
// waits on: what is written goes to a backlog that a thread of its own hands
// to the stream, so that a reader who stops reading (a pipe into a program
// that does not read, a terminal after Ctrl+S) can stall that thread only,
// never the scan. The backlog is bounded: a write that does not fit is
// dropped whole, and once the stream takes bytes again it says how many lines
// were dropped (setOnDropped).
//
// A stream that cannot be written any more (its reader went away) makes
// later writes fail, as a blocking stream would, so that a QTextStream on it
// reports WriteFailed.
class BackloggedOutput final : public QIODevice {
public:
    static constexpr qsizetype DefaultBacklogBytes = 256 * 1024;

    explicit BackloggedOutput(int fd, qsizetype backlogBytes = DefaultBacklogBytes);
    // Gives the writer a short while to write the backlog out; a stream that
    // is still stalled then is left to the end of the process.
    ~BackloggedOutput() override;

    // Until this is called, writes go to the stream at once, in the caller's
    // thread (before a run a stop signal ends the process even in a stalled
    // write, and nothing said is lost); from then on through the backlog.
    void startBacklog();

    // Told, on the writer's thread, how many lines were dropped, once the
    // stream takes bytes again; it may put() to any BackloggedOutput.
    void setOnDropped(std::function<void(std::uint64_t lines)> told);

    // Queues the bytes (or drops them when the backlog is full) and returns
    // at once; false once the stream cannot be written. Safe from any thread.
    bool put(QByteArrayView bytes);

    // Waits at most `ms` for the backlog to be written; true when it was.
    bool drain(int ms);

    // How long the destructor waits for a stalled stream.
    static constexpr int FinalDrainMs = 100;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace zendrell
