/*
 * Reads the median back out of the histogram that add() fills, turning a bucket number into a
 * length.
 */
#include "scan_statistics.h"

#include <algorithm>

namespace zendrell {

std::int64_t ScanStatistics::valueOf(std::size_t bucket)
{
    if (bucket < 2 * Sub)
        return static_cast<std::int64_t>(bucket);
    // Undoes bucketOf(): 1000 went to bucket 190, which gives shift 4 and top 62, the range 992 to
    // 1007 and its middle 999.
    const auto shift = static_cast<int>(bucket / Sub) - 1;
    const std::uint64_t top = Sub + bucket % Sub;
    const std::uint64_t low = top << shift;
    const std::uint64_t high = ((top + 1) << shift) - 1;
    return static_cast<std::int64_t>(low + (high - low) / 2);
}

std::int64_t ScanStatistics::medianNs() const
{
    if (scans_ == 0)
        return 0;
    // The lower median: the scan at place (scans + 1) / 2 in order of length.
    const std::uint64_t place = (scans_ + 1) / 2;
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        // A bucket's middle can lie outside what was measured: a single scan of 1000 ns would give
        // 999 without the clamp.
        if (seen >= place)
            return std::clamp(valueOf(b), min_, max_);
    }
    return max_;
}

} // namespace zendrell
