/*
 * Turns bucket counts back into durations: percentileNs() adds them up to the wanted place, and
 * valueOf() gives the middle of the bucket reached.
 */
#include "duration_histogram.h"

#include <algorithm>
#include <cmath>

namespace zendrell {

std::int64_t DurationHistogram::valueOf(std::size_t bucket)
{
    if (bucket < 2 * Sub)
        return static_cast<std::int64_t>(bucket);
    // Bucket 70 has shift 1 and top 38, so it spans 76 to 77 and gives 76.
    const auto shift = static_cast<int>(bucket / Sub) - 1;
    const std::uint64_t top = Sub + bucket % Sub;
    const std::uint64_t low = top << shift;
    const std::uint64_t high = ((top + 1) << shift) - 1;
    return static_cast<std::int64_t>(low + (high - low) / 2);
}

std::int64_t DurationHistogram::percentileNs(double percent) const
{
    if (count_ == 0)
        return 0;
    const double wanted = std::ceil(percent / 100.0 * static_cast<double>(count_));
    const std::uint64_t place = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(std::max(wanted, 1.0)), 1, count_);
    if (place == count_)
        return max_;
    std::uint64_t seen = 0;
    for (std::size_t b = 0; b < buckets_.size(); ++b) {
        seen += buckets_[b];
        // The middle can lie below the shortest duration: with min_ 77, bucket 70 gives 77.
        if (seen >= place)
            return std::clamp(valueOf(b), min_, max_);
    }
    return max_;
}

} // namespace zendrell
