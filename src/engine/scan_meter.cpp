/*
 * Turns the count of scans and the clock into the meter's text. While a run lasts, the timer calls
 * refresh(), which compares the present count and time with those kept at the previous refresh,
 * composes the text and passes it to setText(), which calls back the owner when the text differs.
 * start() sets the baselines that refresh() subtracts; stop() blanks the shown values but leaves
 * the run's statistics readable.
 */
#include "scan_meter.h"

#include <cmath>

namespace zendrell {

ScanMeter::ScanMeter(const Clock& clock, TimerService& timers, std::function<void()> changed)
    : clock_(clock), changed_(std::move(changed)), timer_(timers.createTimer([this] { refresh(); }))
{
    timer_->setInterval(RefreshMs);
}

void ScanMeter::start()
{
    running_ = true;
    scanStartNs_ = refreshNs_ = clock_.monotonicNs();
    lastScanNs_ = -1;
    // scans_ is not reset between runs, so its present value becomes the baseline and the first
    // rate counts this run's scans alone.
    scansAtRefresh_ = scans_;
    shownRate_ = 0;
    shownLastScanNs_ = -1;
    statistics_.clear();
    // Switched off and on, the timer counts its interval afresh.
    timer_->setEnabled(false);
    timer_->setEnabled(true);
    setText(QString());
}

void ScanMeter::stop()
{
    running_ = false;
    timer_->setEnabled(false);
    shownRate_ = 0;
    shownLastScanNs_ = -1;
    setText(QString());
}

void ScanMeter::refresh()
{
    const std::int64_t now = clock_.monotonicNs();
    const std::int64_t elapsed = now - refreshNs_;
    const std::uint64_t scans = scans_ - scansAtRefresh_;
    // 600 scans in 500,000,000 ns give 600 * 1e9 / 5e8 = 1200 scans/s. The product is formed as a
    // double, where a 64-bit integer could overflow; an elapsed time of zero gives 0 instead of a
    // division by zero.
    shownRate_ = elapsed > 0 ? std::llround(static_cast<double>(scans) * 1e9 / static_cast<double>(elapsed)) : 0;
    shownLastScanNs_ = lastScanNs_;
    refreshNs_ = now;
    scansAtRefresh_ = scans_;
    QString text = groupedDigits(shownRate_) + QStringLiteral(" scans/s");
    if (showOverruns_) {
        const std::uint64_t overruns = statistics_.overruns();
        text += QStringLiteral(", ") + groupedDigits(static_cast<std::int64_t>(overruns))
            + (overruns == 1 ? QStringLiteral(" overrun") : QStringLiteral(" overruns"));
        if (statistics_.lateness().count() > 0)
            text += QStringLiteral(", ") + latenessText(statistics_.lateness());
    }
    if (shownLastScanNs_ >= 0)
        text += QStringLiteral(", last scan ") + durationText(shownLastScanNs_);
    setText(text);
}

QString ScanMeter::latenessText(const DurationHistogram& lateness)
{
    return QStringLiteral("lateness p50 %1, p99 %2, max %3")
        .arg(durationText(lateness.percentileNs(50)), durationText(lateness.percentileNs(99)),
             durationText(lateness.maxNs()));
}

void ScanMeter::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    if (changed_)
        changed_();
}

QString ScanMeter::groupedDigits(std::int64_t n)
{
    const QString digits = QString::number(n < 0 ? -n : n);
    QString out = n < 0 ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: in 1234567 before i = 1
        // (six left) and i = 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QChar(0x00a0);
        out += digits[i];
    }
    return out;
}

QString ScanMeter::durationText(std::int64_t ns)
{
    static const char16_t* const units[] = {u"ns", u"\u00b5s", u"ms", u"s"};
    double value = static_cast<double>(ns);
    int unit = 0;
    // The rounded value decides, so that no unit shows 1000: 999600 ns becomes 999.6 µs, which
    // rounds to 1000, and so moves on to "1.0 ms".
    while (unit < 3 && std::round(value) >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    // From 9.95 on, one decimal would print "10.0"; 9960 ns therefore reads "10 µs".
    const QString number = unit > 0 && value < 9.95 ? QString::number(value, 'f', 1)
                                                   : QString::number(std::llround(value));
    return number + QLatin1Char(' ') + QString::fromUtf16(units[unit]);
}

} // namespace zendrell
