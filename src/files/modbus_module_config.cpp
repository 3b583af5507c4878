/*
 * Builds the short texts that describe a Modbus module: its address and unit, and where its inputs
 * and outputs lie. The functions only format fields of the config and check no ranges.
 */
#include "modbus_module_config.h"

namespace zendrell {

QString modbusModuleName(const ModbusModuleConfig& config)
{
    // A colon marks a bare IPv6 address, bracketed to keep its colons apart from the port's: ::1,
    // port 502, unit 1 gives "[::1]:502 unit 1".
    const QString host = config.host.contains(u':') ? QStringLiteral("[%1]").arg(config.host) : config.host;
    return QStringLiteral("%1:%2 unit %3").arg(host).arg(config.port).arg(config.unit);
}

QString modbusModuleInputsText(const ModbusModuleConfig& config)
{
    switch (config.inputs) {
    case ModbusModuleConfig::Inputs::DiscreteInputs:
        return QStringLiteral("discrete %1").arg(config.inputAddress);
    case ModbusModuleConfig::Inputs::Coils:
        return QStringLiteral("coils %1").arg(config.inputAddress);
    case ModbusModuleConfig::Inputs::InputRegister:
        return QStringLiteral("input-register %1 %2").arg(config.inputAddress).arg(config.inputBit);
    }
    // Reached only when no case matches.
    return {};
}

QString modbusModuleOutputsText(const ModbusModuleConfig& config)
{
    switch (config.outputs) {
    case ModbusModuleConfig::Outputs::Coils:
        return QStringLiteral("coils %1").arg(config.outputAddress);
    case ModbusModuleConfig::Outputs::HoldingRegister:
        return QStringLiteral("holding-register %1 %2").arg(config.outputAddress).arg(config.outputBit);
    }
    return {};
}

} // namespace zendrell
