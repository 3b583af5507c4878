#include "trace_recorder.h"

#include <algorithm>
#include <bit>

namespace zendrell {

TraceRecorder::TraceRecorder(const Clock& clock, std::size_t capacity)
    : clock_(clock), ring_(std::bit_ceil(std::max<std::size_t>(capacity, 1))), mask_(ring_.size() - 1),
      originNs_(clock.monotonicNs())
{
}

void TraceRecorder::put(int signal, std::int32_t value, std::int64_t timeNs)
{
    const auto s = static_cast<std::size_t>(signal);
    last_[s] = value;
    if (end_ - begin_ == ring_.size()) {
        // Full: the oldest change makes way, and its value is now where the
        // kept trace starts.
        const TraceChange& oldest = at(begin_);
        base_[oldest.signal] = oldest.value;
        ++begin_;
    }
    ring_[static_cast<std::size_t>(end_ & mask_)] = {timeNs, value, static_cast<std::uint16_t>(signal)};
    ++end_;
}

void TraceRecorder::recordBits(std::uint8_t bits, std::uint8_t& last, int count, int firstSignal)
{
    const unsigned changed = static_cast<unsigned>(bits ^ last);
    last = bits;
    const std::int64_t now = clock_.monotonicNs(); // one reading for the bits that changed together
    for (int k = 0; k < count; ++k) {
        if (changed & (1u << k))
            put(firstSignal + k, (bits >> k) & 1, now);
    }
}

void TraceRecorder::clear()
{
    begin_ = end_;
    start_ = end_;
    base_ = last_;
    originNs_ = clock_.monotonicNs();
}

} // namespace zendrell
