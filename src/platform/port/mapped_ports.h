#pragma once

#include "linux_gpio_system.h"
#include "mapped_port.h"

namespace zendrell {

// Opens the backends the machine's port map names, each on its system layer
// (`gpio`: the kernel's by default). A new kind of backend is one more
// overload of open().
class MappedPorts {
public:
    MappedPorts() : gpio_(ownGpio_) {}
    explicit MappedPorts(GpioSystem& gpio) : gpio_(gpio) {}
    MappedPorts(const MappedPorts&) = delete;
    MappedPorts& operator=(const MappedPorts&) = delete;

    MappedPortOpening open(const PortMapEntry& entry);

private:
    MappedPortOpening open(const PortMapEntry& entry, const GpioPortConfig& config);

    LinuxGpioSystem ownGpio_;
    GpioSystem& gpio_;
};

} // namespace zendrell
