#pragma once

#include "host/clock.h"
#include "trace_signal.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zendrell {

// One change of one signal: when (the monotonic clock's nanoseconds) and the
// new value. Fixed size, so that a ring of them holds a known number.
struct TraceChange {
    std::int64_t timeNs = 0;
    std::int32_t value = 0;
    std::uint16_t signal = 0;
};
static_assert(sizeof(TraceChange) == 16);

// Records the changes of the traced signals, fed where the controller changes
// a value. Each feed compares with the last value recorded for that signal
// and records only a change, with the time of the monotonic clock. The
// changes go into a bounded ring: once it is full, each new change drops the
// oldest, whose value becomes the signal's value at the start of what is
// kept. Readers (the trace window, a trace file) address changes by a
// sequence number that only grows, so they can tell what they have not seen
// yet and what was dropped before they saw it.
class TraceRecorder {
public:
    static constexpr std::size_t ChangesPerMiB = (std::size_t{1} << 20) / sizeof(TraceChange);
    // The window's trace and a trace file's buffer between two writings:
    // 4 MiB, 262144 changes.
    static constexpr std::size_t DefaultCapacity = 4 * ChangesPerMiB;

    // The ring holds `capacity` changes, rounded up to a power of two.
    TraceRecorder(const Clock& clock, std::size_t capacity);

    // --- Feeding ---
    void set(int signal, std::int32_t value)
    {
        if (value != last_[static_cast<std::size_t>(signal)])
            record(signal, value);
    }
    // The five decoded real inputs (bit n-1 = input n).
    void inputs(std::uint8_t bits)
    {
        if (bits != lastInputs_)
            recordBits(bits, lastInputs_, 5, 0);
    }
    // The output byte committed (bit n-1 = output n).
    void outputs(std::uint8_t byte)
    {
        if (byte != lastOutputs_)
            recordBits(byte, lastOutputs_, 8, traceFirstSignal(TraceKind::Output));
    }

    // --- Reading ---
    // Sequence numbers [begin(), end()) are kept.
    std::uint64_t begin() const { return begin_; }
    std::uint64_t end() const { return end_; }
    // Changes were dropped to make way since the last clearing.
    bool dropped() const { return begin_ > start_; }
    const TraceChange& at(std::uint64_t seq) const { return ring_[static_cast<std::size_t>(seq & mask_)]; }
    // A signal's value before the first change kept.
    std::int32_t valueAtBegin(int signal) const { return base_[static_cast<std::size_t>(signal)]; }
    // Its value now.
    std::int32_t value(int signal) const { return last_[static_cast<std::size_t>(signal)]; }
    // Time zero of the trace, on the monotonic clock.
    std::int64_t originNs() const { return originNs_; }
    std::size_t capacity() const { return ring_.size(); }
    const Clock& clock() const { return clock_; }

    // Forgets every change: time zero becomes now, and the values now are
    // the values at the start.
    void clear();

private:
    void record(int signal, std::int32_t value) { put(signal, value, clock_.monotonicNs()); }
    void put(int signal, std::int32_t value, std::int64_t timeNs);
    void recordBits(std::uint8_t bits, std::uint8_t& last, int count, int firstSignal);

    const Clock& clock_;
    std::vector<TraceChange> ring_;
    std::uint64_t mask_;
    std::array<std::int32_t, TraceSignalCount> last_{};
    std::array<std::int32_t, TraceSignalCount> base_{};
    std::uint8_t lastInputs_ = 0;
    std::uint8_t lastOutputs_ = 0;
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t start_ = 0; // begin_ at the last clearing
    std::int64_t originNs_ = 0;
};

} // namespace zendrell
