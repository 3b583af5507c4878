/*
 * Turns a port map entry into an opened port, or a reason why not, by the type of configuration
 * the entry holds: the public open() visits the variant and hands over to the private overload for
 * that type.
 */
#include "mapped_ports.h"

#include "gpio_port.h"

#include <variant>

namespace zendrell {

MappedPortOpening MappedPorts::open(const PortMapEntry& entry)
{
    return std::visit(
        [&](const auto& config) -> MappedPortOpening {
            // Has to be decided at compile time: no overload takes a ParallelPortConfig, so the
            // other branch would not compile for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(config)>, ParallelPortConfig>)
                return {}; // served by the parallel port's own choice, never here
            else
                return open(entry, config);
        },
        entry.config);
}

MappedPortOpening MappedPorts::open(const PortMapEntry& entry, const GpioPortConfig& config)
{
    return GpioPort::open(gpio_, entry.fileName, config);
}

MappedPortOpening MappedPorts::open(const PortMapEntry& entry, const ModbusModuleConfig& config)
{
    MappedPortOpening opening;
    if (openModbusModule_)
        opening.port = openModbusModule_(config);
    else
        opening.reason = QStringLiteral("%1:%2: Modbus/TCP modules are not served here").arg(entry.fileName).arg(entry.line);
    return opening;
}

} // namespace zendrell
