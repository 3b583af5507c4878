/*
 * Writes the recorder's changes to a file: create() opens it, begin() writes the header,
 * writeNew() runs at each timer tick and close() writes the rest. next_ is the sequence number of
 * the first change not yet handled, and comparing it with the recorder's begin() shows what was
 * dropped. All bytes go through put(), which counts them and closes the file on failure, so that
 * later calls find it closed and return.
 */
#include "trace_file.h"

#include <QDateTime>

namespace zendrell {

TraceFile::TraceFile(TraceRecorder& trace, TimerService& timers, TraceFileOptions options)
    : trace_(trace), options_(std::move(options)), file_(options_.path)
{
    timer_ = timers.createTimer([this] { writeNew(); });
    timer_->setInterval(WriteIntervalMs);
}

TraceFile::~TraceFile()
{
    // May still read the recorder and its clock, so both must outlive this object.
    close();
}

bool TraceFile::create(QString* error)
{
    // A new file (O_EXCL): an existing file, or a link where it would be, is
    // never truncated unless asked.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly
        | (options_.overwrite ? QIODevice::Truncate : QIODevice::NewOnly);
    // A failure writes the reason through error, which must not be null.
    if (!file_.open(mode)) {
        *error = QStringLiteral("cannot create the trace file %1: %2%3")
                     .arg(options_.path, file_.errorString(),
                          file_.exists() && !options_.overwrite ? QStringLiteral(" (--trace-overwrite replaces it)") : QString());
        return false;
    }
    return true;
}

void TraceFile::begin(std::vector<VcdSignal> traced)
{
    if (!file_.isOpen())
        return;
    begun_ = true;
    writer_ = VcdWriter(std::move(traced));
    // Time zero of the file is now, with the values the points hold now.
    trace_.clear();
    next_ = trace_.end();
    if (put(writer_.header(QDateTime::currentDateTime(), 0, [this](int id) { return trace_.value(id); })))
        timer_->setEnabled(true);
}

void TraceFile::writeNew()
{
    if (!file_.isOpen() || !begun_)
        return;
    QByteArray out;
    // The ring has overtaken the writer: with next_ at 100 and begin() at 130, 30 changes are lost
    // and writing resumes at 130.
    if (next_ < trace_.begin()) {
        const std::uint64_t lost = trace_.begin() - next_;
        out += VcdWriter::comment(QStringLiteral("%1 changes were dropped here before they could be written").arg(lost));
        if (!lostSaid_)
            notice(QStringLiteral("the trace file %1 misses %2 changes, dropped before they could be written").arg(options_.path).arg(lost));
        // The notice is given once, while the comment goes into the file at each gap.
        lostSaid_ = true;
        next_ = trace_.begin();
    }
    const std::uint64_t end = trace_.end();
    for (; next_ < end; ++next_) {
        const TraceChange& c = trace_.at(next_);
        writer_.append(out, VcdWriter::microseconds(trace_, c.timeNs), c.signal, c.value);
    }
    if (out.isEmpty())
        return;
    const qint64 room = options_.maxBytes - written_;
    if (out.size() > room) {
        // The file ends after its last whole line within the limit.
        const qsizetype cut = room > 0 ? out.lastIndexOf('\n', room - 1) : -1;
        const QByteArray last = cut >= 0 ? out.left(cut + 1) : QByteArray();
        // On failure put() has already closed the file and said so, and the limit notice is left
        // out.
        if (put(last)) {
            file_.close();
            timer_->setEnabled(false);
            notice(QStringLiteral("the trace file %1 reached its limit of %2 MiB and is closed; later changes are not written")
                       .arg(options_.path)
                       .arg(options_.maxBytes / (1024 * 1024)));
        }
        return;
    }
    put(out);
}

bool TraceFile::put(const QByteArray& bytes)
{
    if (file_.write(bytes) == bytes.size() && file_.flush()) {
        written_ += bytes.size();
        return true;
    }
    // Read before close(), which can reset the error text.
    const QString reason = file_.errorString();
    file_.close();
    timer_->setEnabled(false);
    notice(QStringLiteral("cannot write the trace file %1: %2; it is closed").arg(options_.path, reason));
    return false;
}

void TraceFile::close()
{
    if (!file_.isOpen())
        return;
    if (!begun_) {
        file_.close();
        if (!options_.overwrite)
            file_.remove();
        return;
    }
    writeNew();
    // Checked again, because writeNew() closes the file at the limit or on a failed write.
    if (file_.isOpen()) {
        QByteArray end;
        writer_.finish(end, VcdWriter::microseconds(trace_, trace_.clock().monotonicNs()));
        // The ending is written whole or left out, so it cannot pass the limit.
        if (written_ + end.size() <= options_.maxBytes)
            put(end);
    }
    file_.close();
    timer_->setEnabled(false);
}

} // namespace zendrell
