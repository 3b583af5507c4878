#pragma once

#include <QString>
#include <cstring>

namespace zendrell {

// The system's text for an errno value ("Permission denied").
inline QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

} // namespace zendrell
