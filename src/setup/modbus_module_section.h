#pragma once

#include "port_map_section.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zendrell {

// A port served by a Modbus/TCP I/O module: where it is, which of its
// tables hold the five inputs and the eight outputs, and how often it is
// asked.
struct ModbusModuleConfig {
    enum class Inputs {
        DiscreteInputs, // five discrete inputs from `inputAddress`
        Coils,          // five coils from `inputAddress`
        InputRegister,  // bits inputBit .. inputBit + 4 of one input register
    };
    enum class Outputs {
        Coils,           // eight coils from `outputAddress`
        HoldingRegister, // bits outputBit .. outputBit + 7 of one holding register
    };

    static constexpr std::uint16_t DefaultPort = 502;
    static constexpr int DefaultPollMs = 10;
    static constexpr int DefaultTimeoutMs = 200;

    QString host;
    std::uint16_t port = DefaultPort;
    std::uint8_t unit = 1;
    Inputs inputs = Inputs::DiscreteInputs;
    std::uint16_t inputAddress = 0;
    int inputBit = 0;
    Outputs outputs = Outputs::Coils;
    std::uint16_t outputAddress = 0;
    int outputBit = 0;
    int pollMs = DefaultPollMs;
    int timeoutMs = DefaultTimeoutMs;

    bool operator==(const ModbusModuleConfig&) const = default;
};

// Reads the keys of a "backend = modbus" section:
//     host = NAME | ADDRESS                      (needed)
//     port = 502, unit = 1
//     inputs = discrete ADDR | coils ADDR | input-register ADDR BIT   (discrete 0)
//     outputs = coils ADDR | holding-register ADDR BIT                 (coils 0)
//     poll-ms = 10, timeout-ms = 200
// The first error found is returned as one line, and the config is then of
// no use.
std::optional<ModbusModuleConfig> readModbusModuleSection(PortMapSection& section, QString& error);

// "192.168.1.50:502 unit 1" ("[::1]:502 unit 1"): how the module is named in
// the status line and in every failure.
QString modbusModuleName(const ModbusModuleConfig& config);
// The inputs' and the outputs' places as the port map writes them:
// "discrete 0", "coils 8", "input-register 3 4", "holding-register 0 0".
QString modbusModuleInputsText(const ModbusModuleConfig& config);
QString modbusModuleOutputsText(const ModbusModuleConfig& config);

} // namespace zendrell
