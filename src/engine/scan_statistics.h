#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace zendrell {

// The lengths of the scans of a run, for a report on request: how many, the
// shortest, the median and the longest, and in a fixed-cycle run the overruns
// (scans longer than their cycle). The median comes from a histogram with 32
// buckets per doubling, so it is exact to within about 2% however long the
// run lasts; adding a scan costs a few instructions and no memory.
class ScanStatistics {
public:
    void clear() { *this = ScanStatistics(); }

    void add(std::int64_t ns)
    {
        if (ns < 0)
            ns = 0;
        ++scans_;
        if (scans_ == 1 || ns < min_)
            min_ = ns;
        if (ns > max_)
            max_ = ns;
        ++buckets_[bucketOf(static_cast<std::uint64_t>(ns))];
    }
    void addOverrun() { ++overruns_; }

    std::uint64_t scans() const { return scans_; }
    std::uint64_t overruns() const { return overruns_; }
    // In nanoseconds; 0 before the first scan.
    std::int64_t minNs() const { return min_; }
    std::int64_t maxNs() const { return max_; }
    std::int64_t medianNs() const;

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
    std::uint64_t scans_ = 0;
    std::uint64_t overruns_ = 0;
    std::int64_t min_ = 0;
    std::int64_t max_ = 0;
    std::array<std::uint64_t, BucketCount> buckets_{};
};

} // namespace zendrell
