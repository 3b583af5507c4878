#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zendrell {

// --trace FILE, --trace-overwrite, --trace-max-mb MIB.
struct TraceOptions {
    std::optional<QString> path;
    bool overwrite = false;
    bool maxGiven = false;
    int maxMiB = 64;
    static constexpr int MaxMiB = 1024 * 1024; // a TiB: any bigger is no bound
};

// Takes a trace option at args[i] (leaving i at its last argument); false
// when args[i] is another argument. A bad value sets `error`.
bool takeTraceOption(const QStringList& args, qsizetype& i, TraceOptions& options, QString& error);

// The options' lines of --help.
QString traceHelpText();

// False, with `error` set, when --trace-overwrite or --trace-max-mb came
// without --trace.
bool traceOptionsComplete(const TraceOptions& options, QString& error);

} // namespace zendrell
