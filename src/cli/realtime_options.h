#pragma once

#include "cli/option_group.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zendrell {

// --realtime[=PRIORITY] and --cpu N of zendrell-run: the scan's thread at
// real-time priority (SCHED_FIFO) with its memory locked, and pinned to one
// CPU, for a fixed cycle that holds on a busy machine.
struct RealtimeOptions {
    // A modest priority: above every normal process, below the kernel's own
    // real-time threads (threaded interrupts run at 50).
    static constexpr int DefaultPriority = 20;
    static constexpr int MinPriority = 1;
    static constexpr int MaxPriority = 99;

    bool enabled = false;
    int priority = DefaultPriority;
    std::optional<int> cpu;
};

// Takes "--realtime", "--realtime=PRIORITY", "--cpu N" or "--cpu=N" at
// args[i]. Returns false for another argument; sets `error` for a bad value.
bool takeRealtimeOption(const QStringList& args, qsizetype& i, RealtimeOptions& options, QString& error);

// Real-time priority only for a fixed cycle: a free-running scan never
// sleeps, and at that priority it would keep its core from everything else.
bool realtimeOptionsComplete(const RealtimeOptions& options, std::int64_t cycleNs, QString& error);

// The options' lines of --help.
QString realtimeHelpText();

// --realtime and --cpu as one group of a command line; `cycleNs` is the
// --cycle the same command line gives.
OptionGroup realtimeOptions(RealtimeOptions& options, const std::int64_t& cycleNs);

} // namespace zendrell
