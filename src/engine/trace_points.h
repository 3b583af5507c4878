#pragma once

#include "setup/setup_model.h"
#include "trace/vcd_writer.h"

#include <QString>
#include <vector>

namespace zendrell {

// The signals a trace shows unless the user chooses: the five inputs, the
// eight outputs, and every other point the code names (a counter with its
// count, a counter's reset with the counter), in trace order.
std::vector<int> defaultTraceSignals(const QString& code);

// A signal's label: the label field of a real input or output, empty for
// the other points.
QString traceSignalLabel(const SetupFields& fields, int id);

// The signals with their names, labels included.
std::vector<VcdSignal> namedTraceSignals(const SetupFields& fields, const std::vector<int>& ids);

} // namespace zendrell
