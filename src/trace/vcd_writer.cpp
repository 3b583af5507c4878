/*
 * Turns recorded changes into Value Change Dump text. The constructor gives each listed signal a
 * short code, header() declares the codes and writes the start values, append() adds the changes
 * and finish() the end time. lastUs_ holds the last time written and is shared by these three, so
 * the header comes first and the changes follow in time order.
 */
#include "vcd_writer.h"

namespace zendrell {

namespace {

// Identifier codes: printable characters from "!" on, more than one when
// there are more signals than those.
QByteArray identifierCode(std::size_t index)
{
    constexpr std::size_t First = 33, Count = 94; // '!' .. '~'
    QByteArray code;
    do {
        // The lowest digit comes first. The decrement in the loop's test lets longer codes start
        // again at "!": 93 gives "~", 94 gives "!!".
        code += static_cast<char>(First + index % Count);
        index /= Count;
    } while (index-- > 0);
    return code;
}

} // namespace

VcdWriter::VcdWriter(std::vector<VcdSignal> traced) : signals_(std::move(traced))
{
    std::size_t n = 0;
    // Codes follow the list's order, not the ids. An id indexes codes_, so it must lie between 0
    // and TraceSignalCount - 1.
    for (const VcdSignal& s : signals_)
        codes_[static_cast<std::size_t>(s.id)] = identifierCode(n++);
}

QByteArray VcdWriter::declarations(const QDateTime& date) const
{
    QByteArray out;
    out += "$date\n   " + date.toString(Qt::ISODate).toUtf8() + "\n$end\n";
    out += "$version\n   Zendrell\n$end\n";
    out += "$timescale 1 us $end\n";
    out += "$scope module zendrell $end\n";
    for (const VcdSignal& s : signals_) {
        const bool count = traceSignalIsCount(s.id);
        out += count ? "$var integer 32 " : "$var wire 1 ";
        out += codes_[static_cast<std::size_t>(s.id)] + ' ' + s.name.toUtf8() + " $end\n";
    }
    out += "$upscope $end\n$enddefinitions $end\n";
    return out;
}

void VcdWriter::appendValue(QByteArray& out, int signal, std::int32_t value) const
{
    const QByteArray& code = codes_[static_cast<std::size_t>(signal)];
    if (traceSignalIsCount(signal)) {
        // The cast writes a negative count as its 32-bit pattern instead of with a minus sign. The
        // format wants a blank before the code here, but none after a one-bit value.
        out += 'b' + QByteArray::number(static_cast<std::uint32_t>(value), 2) + ' ' + code + '\n';
    } else {
        out += value ? '1' : '0';
        out += code + '\n';
    }
}

bool VcdWriter::append(QByteArray& out, std::int64_t timeUs, int signal, std::int32_t value)
{
    // This comes before the time is written, so a signal left out adds no bare time line.
    if (codes_[static_cast<std::size_t>(signal)].isEmpty())
        return false;
    // Changes within one microsecond share a time line: 2300 ns and 2900 ns both fall under "#2".
    if (timeUs > lastUs_) {
        out += '#' + QByteArray::number(timeUs) + '\n';
        lastUs_ = timeUs;
    }
    appendValue(out, signal, value);
    return true;
}

QByteArray VcdWriter::comment(const QString& text)
{
    return "$comment " + text.toUtf8() + " $end\n";
}

QByteArray traceToVcd(const TraceRecorder& trace, const std::vector<VcdSignal>& traced, const QDateTime& date)
{
    VcdWriter writer(traced);
    const bool dropped = trace.dropped() && trace.begin() < trace.end();
    // Values before the first change kept hold from that change's moment on
    // only: nothing is known of what came before it.
    const std::int64_t startUs = dropped ? VcdWriter::microseconds(trace, trace.at(trace.begin()).timeNs) : 0;
    // When changes were dropped, startUs is also the first kept change's time, so append() writes
    // that change without a second time line.
    QByteArray out = writer.header(date, startUs, [&](int id) { return trace.valueAtBegin(id); });
    if (dropped)
        out.insert(0, VcdWriter::comment(QStringLiteral("older changes were dropped: the trace starts at its oldest change kept")));
    for (std::uint64_t seq = trace.begin(); seq < trace.end(); ++seq) {
        const TraceChange& c = trace.at(seq);
        writer.append(out, VcdWriter::microseconds(trace, c.timeNs), c.signal, c.value);
    }
    writer.finish(out, VcdWriter::microseconds(trace, trace.clock().monotonicNs()));
    return out;
}

} // namespace zendrell
