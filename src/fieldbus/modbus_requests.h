#pragma once

#include "modbus_map.h"

#include <QByteArray>
#include <cstdint>

namespace zendrell {

// A Modbus protocol data unit: the function code and the bytes after it.
struct ModbusPdu {
    std::uint8_t functionCode = 0;
    QByteArray data;

    bool operator==(const ModbusPdu&) const = default;
};

// The function codes the server answers; any other gets IllegalFunction.
enum class ModbusFunction : std::uint8_t {
    ReadCoils = 0x01,
    ReadDiscreteInputs = 0x02,
    ReadHoldingRegisters = 0x03,
    ReadInputRegisters = 0x04,
    WriteSingleCoil = 0x05,
    WriteSingleRegister = 0x06,
    WriteMultipleCoils = 0x0F,
    WriteMultipleRegisters = 0x10,
};

// The exception response to a request: its function code with the high bit
// set, and the exception code.
ModbusPdu modbusExceptionResponse(std::uint8_t functionCode, ModbusException exception);

// Answers one request from the map, with the checks of the Modbus
// application protocol in its order: an unknown function, or a write while
// writes are not allowed, is IllegalFunction; a request of the wrong length,
// a quantity out of the protocol's bounds, a byte count that does not match
// or a single coil value other than 0x0000 and 0xFF00 is IllegalDataValue;
// then the map's own answer (addresses, values).
ModbusPdu answerModbusRequest(ModbusMap& map, const ModbusPdu& request);

} // namespace zendrell
