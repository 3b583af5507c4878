#pragma once

#include "host/timer_service.h"
#include "trace/trace_recorder.h"
#include "trace/vcd_writer.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace zendrell {

struct TraceFileOptions {
    QString path;
    bool overwrite = false; // an existing file is replaced rather than refused
    qint64 maxBytes = 64 * 1024 * 1024;
};

// A trace written to a Value Change Dump file as the controller runs: made
// first (so that a name that cannot be used ends a run before it starts),
// then the header with the signals and their values at the start, then, several times a second on an
// interval timer, the changes recorded since, handed to the system at once,
// so that a crash loses less than a second. The file is created new (an
// existing one is refused unless overwriting was asked for); at its size
// limit it ends after its last whole line and is closed, and `onNotice`
// says so, as it says when changes were dropped before they could be
// written or when the file cannot be written.
class TraceFile {
public:
    static constexpr int WriteIntervalMs = 250;

    TraceFile(TraceRecorder& trace, TimerService& timers, TraceFileOptions options);
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Creates the file; false, with the reason in `error`, when it cannot.
    bool create(QString* error);
    // Writes the header with these signals and their values now, and starts
    // writing the changes from now on: the recorder is cleared, so that its
    // time zero is the file's.
    void begin(std::vector<VcdSignal> traced);
    // Writes the changes recorded since the last writing.
    void writeNew();
    // Writes what is left and closes the file. A file made but never begun
    // is removed again, unless it replaced one.
    void close();
    bool isOpen() const { return file_.isOpen(); }
    qint64 bytesWritten() const { return written_; }

    std::function<void(const QString&)> onNotice;

private:
    void notice(const QString& text)
    {
        if (onNotice)
            onNotice(text);
    }
    // Writes `bytes` and flushes; false (and the file closed) on failure.
    bool put(const QByteArray& bytes);

    TraceRecorder& trace_;
    VcdWriter writer_{{}};
    TraceFileOptions options_;
    QFile file_;
    std::unique_ptr<IntervalTimer> timer_;
    std::uint64_t next_ = 0;
    qint64 written_ = 0;
    bool lostSaid_ = false;
    bool begun_ = false;
};

} // namespace zendrell
