#pragma once

#include "cli/realtime_options.h"

#include <QString>
#include <QStringList>

namespace zendrell {

// What asking for real-time scheduling gave: each part said in one line.
struct RealtimeOutcome {
    bool scheduled = false; // SCHED_FIFO at the priority asked for
    bool memoryLocked = false;
    bool pinned = false;    // on the CPU asked for
    // What was had, for the log: "real-time scheduling: SCHED_FIFO priority 20, memory locked, CPU 3".
    QString summary;
    // What was refused and why, one line each: "real-time scheduling refused:
    // RLIMIT_RTPRIO is 0; see zendrell-run(1), REAL-TIME SCHEDULING".
    QStringList refusals;
};

// Puts the calling thread (the one that scans) at real-time priority as the
// options say: pinned to its CPU, memory locked, then SCHED_FIFO. Threads it
// starts later run at normal priority (SCHED_RESET_ON_FORK). Whatever is
// refused is said and the rest goes on: a controller without real-time
// priority still runs, only with more jitter.
RealtimeOutcome enterRealtime(const RealtimeOptions& options);

// Where the refusals point the user.
inline constexpr const char* RealtimeHelpPointer = "see zendrell-run(1), REAL-TIME SCHEDULING";

} // namespace zendrell
