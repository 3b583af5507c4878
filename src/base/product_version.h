#pragma once

#include <QString>

namespace zendrell {

// The product's version, as the build names it (the CMake project version).
QString productVersion();

} // namespace zendrell
