#pragma once

#include "modbus_frame_reader.h"
#include "modbus_requests.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace zendrell {

// The bytes of one Modbus/TCP frame: the header (transaction, protocol 0, the
// length of what follows, unit) and the PDU. Requests and answers alike.
QByteArray modbusTcpFrame(const ModbusFrame& frame);

// A client's requests: a read of `count` bits or registers from `first`
// (function 1, 2, 3 or 4), a write of up to eight coils from `first` (bit i
// of `bits` = coil first + i, function 15), a write of one holding register
// (function 6).
ModbusPdu modbusReadRequest(ModbusFunction function, std::uint16_t first, std::uint16_t count);
ModbusPdu modbusWriteCoilsRequest(std::uint16_t first, int count, std::uint8_t bits);
ModbusPdu modbusWriteRegisterRequest(std::uint16_t address, std::uint16_t value);

// What a server's answer to one of those requests says.
struct ModbusAnswer {
    enum class Kind {
        Done,      // the request was done; a read's values are in `values`
        Exception, // the server refused it with `exception`
        Unfit,     // not an answer to this request (wrong function, length, count, echo)
    };
    Kind kind = Kind::Unfit;
    std::uint8_t exception = 0;
    // A read's values in address order: bits as 0 or 1, registers as read.
    std::vector<std::uint16_t> values;
};

// Checks an answer against the request it answers, as the Modbus application
// protocol describes each function's answer.
ModbusAnswer checkModbusAnswer(const ModbusPdu& request, const ModbusPdu& answer);

// "exception 2 (illegal data address)"; codes the protocol does not name
// are given by number only.
QString modbusExceptionText(std::uint8_t code);

} // namespace zendrell
