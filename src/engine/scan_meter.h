#pragma once

#include "host/clock.h"
#include "host/timer_service.h"
#include "scan_statistics.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace zendrell {

// How fast a run scans: the scans per second since the last refresh and the
// length of the last scan, refreshed twice a second while the run lasts. The
// scan itself pays one increment and one clock read per scan.
class ScanMeter {
public:
    static constexpr int RefreshMs = 500;

    // `changed` runs whenever text() may have changed.
    ScanMeter(const Clock& clock, TimerService& timers, std::function<void()> changed);

    // A run begins scanning: counting starts afresh, the first refresh comes
    // one interval later.
    void start();
    // The run ends: the meter shows nothing.
    void stop();

    // After every scan; returns the clock reading it took.
    std::int64_t scanDone()
    {
        const std::int64_t now = clock_.monotonicNs();
        lastScanNs_ = now - scanStartNs_;
        scanStartNs_ = now;
        ++scans_;
        statistics_.add(lastScanNs_);
        return now;
    }
    // A fixed-cycle run: the next scan starts now, after a sleep that is no
    // part of it.
    void scanStarting() { scanStartNs_ = clock_.monotonicNs(); }
    // The scan just ended took longer than its cycle.
    void countOverrun() { statistics_.addOverrun(); }
    // Whether text() shows the overruns: a fixed-cycle run.
    void setShowOverruns(bool on) { showOverruns_ = on; }
    // The length of the scan that ended last, as measured (-1 before one ended).
    std::int64_t measuredScanNs() const { return lastScanNs_; }
    // Every scan of the current (or last) run.
    const ScanStatistics& statistics() const { return statistics_; }

    bool running() const { return running_; }
    // As of the last refresh: scans per second (rounded), and the last scan's
    // length in nanoseconds (-1 before the first scan of the run ended); 0
    // and -1 while stopped.
    std::int64_t scansPerSecond() const { return shownRate_; }
    std::int64_t lastScanNs() const { return shownLastScanNs_; }
    // "1 234 567 scans/s, last scan 12 µs" (digits grouped by a no-break
    // space), "1 000 scans/s, 0 overruns, last scan 240 µs" in a fixed-cycle
    // run; empty while stopped and before the first refresh of a run.
    QString text() const { return text_; }

    // "850 ns", "2.4 µs", "12 µs", "1.5 ms", "3.2 s": three digits at most.
    static QString durationText(std::int64_t ns);
    // "1 234 567": groups of three digits split by a no-break space.
    static QString groupedDigits(std::int64_t n);

private:
    void refresh();
    void setText(const QString& text);

    const Clock& clock_;
    std::function<void()> changed_;
    std::unique_ptr<IntervalTimer> timer_;
    bool running_ = false;
    std::uint64_t scans_ = 0;
    std::int64_t scanStartNs_ = 0;
    std::int64_t lastScanNs_ = -1;
    std::uint64_t scansAtRefresh_ = 0;
    std::int64_t refreshNs_ = 0;
    std::int64_t shownRate_ = 0;
    std::int64_t shownLastScanNs_ = -1;
    QString text_;
    ScanStatistics statistics_;
    bool showOverruns_ = false;
};

} // namespace zendrell
