#pragma once

#include "mapped_port.h"

namespace zendrell {

// Opens the backends the machine's port map names, each on its system layer.
// A new kind of backend is one more overload of open().
class MappedPorts {
public:
    MappedPorts() = default;
    MappedPorts(const MappedPorts&) = delete;
    MappedPorts& operator=(const MappedPorts&) = delete;

    MappedPortOpening open(const PortMapEntry& entry);

private:
    MappedPortOpening open(const PortMapEntry& entry, const GpioPortConfig& config);
};

} // namespace zendrell
