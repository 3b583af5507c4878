#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace zendrell {

// Durations in nanoseconds, for percentiles on request: how many, the
// shortest and the longest exactly, any percentile from a histogram with 32
// buckets per doubling, so within about 2% however many are added. Adding
// one costs a few instructions and no memory.
class DurationHistogram {
public:
    void clear() { *this = DurationHistogram(); }

    void add(std::int64_t ns)
    {
        if (ns < 0)
            ns = 0;
        ++count_;
        if (count_ == 1 || ns < min_)
            min_ = ns;
        if (ns > max_)
            max_ = ns;
        ++buckets_[bucketOf(static_cast<std::uint64_t>(ns))];
    }

    std::uint64_t count() const { return count_; }
    // 0 before the first.
    std::int64_t minNs() const { return min_; }
    std::int64_t maxNs() const { return max_; }
    // The duration at place ceil(percent / 100 * count) in order of length
    // (the lower median at 50); 0 before the first.
    std::int64_t percentileNs(double percent) const;

private:
    static constexpr int SubBits = 5;
    static constexpr int Sub = 1 << SubBits;
    // Values below 2 * Sub have a bucket each; above, a doubling has Sub buckets.
    static std::size_t bucketOf(std::uint64_t v)
    {
        if (v < 2 * Sub)
            return static_cast<std::size_t>(v);
        const int width = std::bit_width(v);           // > SubBits + 1
        const int shift = width - SubBits - 1;
        const std::uint64_t top = v >> shift;            // Sub .. 2 * Sub - 1
        return static_cast<std::size_t>((shift + 1) * Sub + (top - Sub));
    }
    // The middle of a bucket's range.
    static std::int64_t valueOf(std::size_t bucket);

    static constexpr std::size_t BucketCount = (64 - SubBits) * Sub + Sub;
    std::uint64_t count_ = 0;
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::array<std::uint64_t, BucketCount> buckets_{};
};

} // namespace zendrell
