/*
 * Parses the trace options one argument at a time into TraceOptions, then checks their combination
 * once the whole command line is known. A bad value still counts as taken: the result is true and
 * the problem is in error, so a caller has to look at both.
 */
#include "trace_options.h"

#include "cli/command_line.h"

namespace zendrell {

bool takeTraceOption(const QStringList& args, qsizetype& i, TraceOptions& options, QString& error)
{
    if (args[i] == u"--trace-overwrite") {
        options.overwrite = true;
        return true;
    }
    std::optional<QString> value;
    if (takeOptionValue(args, i, u"--trace", value)) {
        if (!value || value->isEmpty())
            error = QStringLiteral("option '--trace' requires a file name");
        else
            options.path = *value;
        return true;
    }
    if (takeOptionValue(args, i, u"--trace-max-mb", value)) {
        bool ok = false;
        const int mib = value ? value->toInt(&ok) : 0;
        // toInt accepts "+5" and " 5"; the digit test refuses them. A missing or empty value
        // leaves ok false, so front() is not reached without a character.
        if (!ok || mib < 1 || mib > TraceOptions::MaxMiB || !value->front().isDigit())
            error = QStringLiteral("bad size '%1' for --trace-max-mb: whole MiB, from 1 to %2")
                        .arg(value.value_or(QString()))
                        .arg(TraceOptions::MaxMiB);
        options.maxMiB = mib;
        // Tells an explicit 64 from the default 64, which traceOptionsComplete could not do from
        // maxMiB.
        options.maxGiven = true;
        return true;
    }
    return false;
}

bool traceOptionsComplete(const TraceOptions& options, QString& error)
{
    if (options.path)
        return true;
    if (options.overwrite)
        error = QStringLiteral("option '--trace-overwrite' needs '--trace'");
    else if (options.maxGiven)
        error = QStringLiteral("option '--trace-max-mb' needs '--trace'");
    // Without a path, a message already in error on entry also gives false, so callers pass it in
    // empty.
    return error.isEmpty();
}

QString traceHelpText()
{
    return QStringLiteral(
        "      --trace FILE write every change of the points as a Value Change\n"
        "                   Dump (for GTKWave or PulseView) as the run goes;\n"
        "                   FILE must not exist yet\n"
        "      --trace-overwrite  replace FILE when it exists\n"
        "      --trace-max-mb MIB  close the trace file once it holds MIB MiB\n"
        "                   (default 64)\n");
}

} // namespace zendrell
