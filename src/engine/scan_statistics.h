#pragma once

#include "duration_histogram.h"

#include <cstdint>

namespace zendrell {

// The scans of a run, for a report on request: how many, the shortest, the
// median and the longest, and in a fixed-cycle run the overruns (scans
// longer than their cycle) and each scan's lateness: how long after its
// planned start it began (a busy machine wakes the sleeping scan late).
class ScanStatistics {
public:
    void clear() { *this = ScanStatistics(); }

    void add(std::int64_t ns) { lengths_.add(ns); }
    void addOverrun() { ++overruns_; }
    void addLateness(std::int64_t ns) { lateness_.add(ns); }

    std::uint64_t scans() const { return lengths_.count(); }
    std::uint64_t overruns() const { return overruns_; }
    // In nanoseconds; 0 before the first scan.
    std::int64_t minNs() const { return lengths_.minNs(); }
    std::int64_t maxNs() const { return lengths_.maxNs(); }
    std::int64_t medianNs() const { return lengths_.percentileNs(50); }
    // One entry per scan that started after a planned start (none free-running).
    const DurationHistogram& lateness() const { return lateness_; }

private:
    DurationHistogram lengths_;
    DurationHistogram lateness_;
    std::uint64_t overruns_ = 0;
};

} // namespace zendrell
