#pragma once

#include <QString>

namespace zendrell {

// A line cut to at most `max` characters for showing it, its end replaced by
// "…" when it is longer (a line of megabytes stays readable). A character
// made of two UTF-16 units is never split. Texts of `max` characters or fewer
// come back as they are.
QString elideForDisplay(const QString& text, int max = 200);

} // namespace zendrell
