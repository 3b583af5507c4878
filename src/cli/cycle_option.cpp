/*
 * Turns a --cycle value into a scan period in whole nanoseconds. The text must match a pattern
 * before it is converted, and cycleNs is written only after the range check, so a refused value
 * leaves the caller's period as it was.
 */
#include "cycle_option.h"

#include "cli/command_line.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace zendrell {

bool takeCycleOption(const QStringList& args, qsizetype& i, std::int64_t& cycleNs, QString& error)
{
    std::optional<QString> value;
    if (!takeOptionValue(args, i, u"--cycle", value))
        return false;
    // The result is true even for an error: the argument was this option, so the caller must look
    // at `error` too.
    if (!value) {
        error = QStringLiteral("option '--cycle' requires an argument");
        return true;
    }
    // Plain decimal digits with a point: no sign, exponent or blanks.
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)?$|^\\.[0-9]+$"));
    bool ok = plain.match(*value).hasMatch();
    const double ms = ok ? QLocale::c().toDouble(*value, &ok) : 0.0;
    if (!ok || !std::isfinite(ms) || ms < MinCycleMs || ms > MaxCycleMs) {
        error = QStringLiteral("bad cycle time '%1' for --cycle: milliseconds, from 0.1 to 1000").arg(*value);
        return true;
    }
    // Rounded rather than cut, as a decimal fraction is seldom exact in binary: 0.1 ms gives
    // 100000 ns.
    cycleNs = std::llround(ms * 1e6);
    return true;
}

QString cycleHelpText()
{
    return QStringLiteral(
        "      --cycle MS   scan once every MS milliseconds (0.1 to 1000, fractions\n"
        "                   allowed) and sleep between the scans, instead of\n"
        "                   scanning without pause; a scan longer than MS is an\n"
        "                   overrun, and the next starts at once\n");
}

} // namespace zendrell
