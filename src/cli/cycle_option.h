#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zendrell {

// --cycle MS, which zendrell and zendrell-run share: one whole scan every MS
// milliseconds (0.1 to 1000, fractions allowed), sleeping between the scans;
// without it the scan runs free.
constexpr double MinCycleMs = 0.1;
constexpr double MaxCycleMs = 1000.0;

// Takes "--cycle MS" or "--cycle=MS" at args[i] into `cycleNs` (nanoseconds).
// Returns false for another argument; sets `error` for a missing or bad value.
bool takeCycleOption(const QStringList& args, qsizetype& i, std::int64_t& cycleNs, QString& error);

// The option's lines of --help.
QString cycleHelpText();

} // namespace zendrell
