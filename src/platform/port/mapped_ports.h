#pragma once

#include "linux_gpio_system.h"
#include "mapped_port.h"

#include <functional>
#include <memory>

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

    // Opens a Modbus/TCP module's port (on the network library, which not
    // every program of the system links); until given, such ports are not served.
    using ModbusModuleOpener = std::function<std::unique_ptr<MappedPort>(const ModbusModuleConfig&)>;
    void serveModbusModules(ModbusModuleOpener opener) { openModbusModule_ = std::move(opener); }

private:
    MappedPortOpening open(const PortMapEntry& entry, const GpioPortConfig& config);
    MappedPortOpening open(const PortMapEntry& entry, const ModbusModuleConfig& config);

    LinuxGpioSystem ownGpio_;
    GpioSystem& gpio_;
    ModbusModuleOpener openModbusModule_;
};

} // namespace zendrell
