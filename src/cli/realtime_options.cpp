/*
 * Reads the real-time priority and CPU options and checks that real-time scanning has a cycle to
 * sleep in. The parsing only fills RealtimeOptions; nothing here changes the scheduling. The check
 * on the cycle is kept for the end, since --cycle may come after --realtime.
 */
#include "realtime_options.h"

#include "cli/command_line.h"

#include <QRegularExpression>

namespace zendrell {

namespace {

// At most four digits pass, so toInt can't overflow. Leading zeros count: "0020" is 20, but
// "00020" is refused.
std::optional<int> plainNumber(const QString& text, int min, int max)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int n = text.toInt();
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

} // namespace

bool takeRealtimeOption(const QStringList& args, qsizetype& i, RealtimeOptions& options, QString& error)
{
    const QString& a = args[i];
    // The priority is optional, so it comes only after '=': "--realtime 20"
    // would take the code file's name for it.
    if (a == u"--realtime" || a.startsWith(u"--realtime=")) {
        options.enabled = true;
        if (a.startsWith(u"--realtime=")) {
            // "--realtime=" is 11 characters long. With nothing after it the value is empty and is
            // refused, not taken as the default priority.
            const QString value = a.mid(11);
            const auto priority = plainNumber(value, RealtimeOptions::MinPriority, RealtimeOptions::MaxPriority);
            if (!priority) {
                error = QStringLiteral("bad priority '%1' for --realtime: a number from 1 to 99").arg(value);
                return true;
            }
            options.priority = *priority;
        }
        return true;
    }
    std::optional<QString> value;
    if (!takeOptionValue(args, i, u"--cpu", value))
        return false;
    if (!value) {
        error = QStringLiteral("option '--cpu' requires an argument");
        return true;
    }
    // This checks only the number's form and range, not whether the machine has such a CPU.
    const auto cpu = plainNumber(*value, 0, 4095);
    if (!cpu) {
        error = QStringLiteral("bad CPU '%1' for --cpu: a CPU's number, 0 for the first").arg(*value);
        return true;
    }
    options.cpu = *cpu;
    return true;
}

bool realtimeOptionsComplete(const RealtimeOptions& options, std::int64_t cycleNs, QString& error)
{
    // A cycle of 0 or less stands for a scan that runs free. --cpu alone needs no cycle.
    if (options.enabled && cycleNs <= 0) {
        error = QStringLiteral("--realtime needs --cycle MS: a free-running scan never sleeps, and at "
                               "real-time priority it would keep a whole core from everything else");
        return false;
    }
    return true;
}

// Both arguments are held by reference and must outlive the group. For `cycleNs` this also matters
// for the result: the check sees the value as it is after the last argument, not as it was when
// the group was made.
OptionGroup realtimeOptions(RealtimeOptions& options, const std::int64_t& cycleNs)
{
    return {[&options](const QStringList& args, qsizetype& i, QString& error) {
                return takeResult(takeRealtimeOption(args, i, options, error), error);
            },
            [&options, &cycleNs](QString& error) { return realtimeOptionsComplete(options, cycleNs, error); },
            realtimeHelpText()};
}

QString realtimeHelpText()
{
    return QStringLiteral(
        "      --realtime[=PRIORITY]  with --cycle: scan at real-time priority\n"
        "                   (SCHED_FIFO, 1 to 99, 20 if not given) with the memory\n"
        "                   locked, so that a busy machine does not delay the scans;\n"
        "                   where the limits refuse it, says why and runs as usual\n"
        "      --cpu N      scan on CPU N only (0 is the first)\n");
}

} // namespace zendrell
