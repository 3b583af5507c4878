#pragma once

#include "trace/trace_recorder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

namespace zendrell {

// One signal of a Value Change Dump: the trace signal and its name.
struct VcdSignal {
    int id = 0;
    QString name;
};

// Writes a trace as a Value Change Dump (IEEE 1364, section 18): a header
// that declares each signal (one bit a wire, a count a 32-bit integer) in
// one scope, time in microseconds from the trace's time zero, and then the
// changes of the declared signals, each time written once before its
// changes. Other signals' changes are left out.
class VcdWriter {
public:
    explicit VcdWriter(std::vector<VcdSignal> traced);

    // The header, with `valueOf(id)` as every signal's value at `startUs`.
    template <typename ValueOf>
    QByteArray header(const QDateTime& date, std::int64_t startUs, ValueOf valueOf)
    {
        QByteArray out = declarations(date);
        out += '#' + QByteArray::number(startUs) + "\n$dumpvars\n";
        for (const VcdSignal& s : signals_)
            appendValue(out, s.id, valueOf(s.id));
        out += "$end\n";
        lastUs_ = startUs;
        return out;
    }
    // Appends one change (at microseconds from time zero) when its signal is
    // declared; false when it is not.
    bool append(QByteArray& out, std::int64_t timeUs, int signal, std::int32_t value);
    // The end of the trace: a last time with no change, so that readers know
    // how long the last values held.
    void finish(QByteArray& out, std::int64_t timeUs)
    {
        if (timeUs > lastUs_) {
            out += '#' + QByteArray::number(timeUs) + '\n';
            lastUs_ = timeUs;
        }
    }
    // A comment line.
    static QByteArray comment(const QString& text);

    const std::vector<VcdSignal>& signalList() const { return signals_; }

    // Microseconds from the trace's time zero.
    static std::int64_t microseconds(const TraceRecorder& trace, std::int64_t timeNs)
    {
        return (timeNs - trace.originNs()) / 1000;
    }

private:
    QByteArray declarations(const QDateTime& date) const;
    void appendValue(QByteArray& out, int signal, std::int32_t value) const;

    std::vector<VcdSignal> signals_;
    std::array<QByteArray, TraceSignalCount> codes_{}; // empty: not declared
    std::int64_t lastUs_ = -1;
};

// The whole of what a recorder keeps as one Value Change Dump: from time zero,
// or, when older changes were dropped, from the first change kept (with a
// comment that says so), to now.
QByteArray traceToVcd(const TraceRecorder& trace, const std::vector<VcdSignal>& traced, const QDateTime& date);

} // namespace zendrell
