/*
 * Turns one Modbus request into its answer. answerModbusRequest picks a handler and a table from
 * the function code; the handler checks the length and quantity, makes one call to the map for the
 * whole run of values, and builds the response bytes. A refusal, by these checks or by the map,
 * ends in modbusExceptionResponse. Nothing is kept between requests: the map passed in is the only
 * state, and it sees each value as a 16-bit word, coils included.
 */
#include "modbus_requests.h"

#include <vector>

namespace zendrell {

namespace {

// The protocol's bounds on one request's quantity.
constexpr int MaxReadBits = 2000;
// Two bytes a register make at most 250 data bytes, which the one-byte count in the response can
// hold; 2000 bits also pack into 250.
constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteBits = 1968;
constexpr int MaxWriteRegisters = 123;

constexpr std::uint16_t CoilOn = 0xFF00;
constexpr std::uint8_t ExceptionBit = 0x80;

// Reads two bytes, high byte first: 0x01 0xF4 gives 500. The casts keep a byte of 0x80 or more
// from being sign-extended where char is signed. The caller must have checked that at + 1 lies
// inside the data.
std::uint16_t word(const QByteArray& data, qsizetype at)
{
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[at]) << 8) | static_cast<std::uint8_t>(data[at + 1]));
}

void appendWord(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

ModbusPdu readBits(ModbusMap& map, ModbusTable table, const ModbusPdu& request)
{
    const std::uint8_t fc = request.functionCode;
    if (request.data.size() != 4)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    const int first = word(request.data, 0);
    const int count = word(request.data, 2);
    if (count < 1 || count > MaxReadBits)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    // The vector's size tells the map how many values to read, so it is made only once count is
    // within bounds.
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
    if (const ModbusException e = map.read(table, first, values); e != ModbusException::None)
        return modbusExceptionResponse(fc, e);
    // Eight bits a byte, the first in the lowest bit.
    QByteArray out((count + 7) / 8 + 1, '\0');
    // The leading byte counts the data bytes after it: 10 bits need (10 + 7) / 8 = 2, so out is 3
    // bytes long and starts with 2.
    out[0] = static_cast<char>(out.size() - 1);
    for (int i = 0; i < count; ++i) {
        if (values[static_cast<std::size_t>(i)])
            out[1 + i / 8] = static_cast<char>(out[1 + i / 8] | (1 << (i % 8)));
    }
    return {fc, out};
}

ModbusPdu readRegisters(ModbusMap& map, ModbusTable table, const ModbusPdu& request)
{
    const std::uint8_t fc = request.functionCode;
    if (request.data.size() != 4)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    const int first = word(request.data, 0);
    const int count = word(request.data, 2);
    if (count < 1 || count > MaxReadRegisters)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
    if (const ModbusException e = map.read(table, first, values); e != ModbusException::None)
        return modbusExceptionResponse(fc, e);
    QByteArray out;
    out.reserve(1 + 2 * count);
    out.append(static_cast<char>(2 * count));
    for (std::uint16_t v : values)
        appendWord(out, v);
    return {fc, out};
}

ModbusPdu writeSingle(ModbusMap& map, ModbusTable table, const ModbusPdu& request)
{
    const std::uint8_t fc = request.functionCode;
    if (request.data.size() != 4)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    std::uint16_t value = word(request.data, 2);
    if (table == ModbusTable::Coils) {
        if (value != 0 && value != CoilOn)
            return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
        // The map gets a coil as 1 or 0, while the request keeps its 0xFF00 for the answer.
        value = value == CoilOn ? 1 : 0;
    }
    const std::uint16_t values[] = {value};
    if (const ModbusException e = map.write(table, word(request.data, 0), values); e != ModbusException::None)
        return modbusExceptionResponse(fc, e);
    // The answer repeats the request.
    return request;
}

ModbusPdu writeMultiple(ModbusMap& map, ModbusTable table, const ModbusPdu& request)
{
    const std::uint8_t fc = request.functionCode;
    const bool bits = table == ModbusTable::Coils;
    // The byte count sits at index 4, so five bytes must be there before it is read.
    if (request.data.size() < 5)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    const int first = word(request.data, 0);
    const int count = word(request.data, 2);
    const int byteCount = static_cast<std::uint8_t>(request.data[4]);
    const int maxCount = bits ? MaxWriteBits : MaxWriteRegisters;
    const int neededBytes = bits ? (count + 7) / 8 : 2 * count;
    // Quantity, byte count and real length must agree, or the loop below could read past the data.
    // Ten coils need a byteCount of 2 and 7 bytes in all; ten registers need 20 and 25.
    if (count < 1 || count > maxCount || byteCount != neededBytes || request.data.size() != 5 + byteCount)
        return modbusExceptionResponse(fc, ModbusException::IllegalDataValue);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // For coils, i = 9 is bit 1 of the second data byte: index 5 + 9 / 8 = 6, shifted right by
        // 9 % 8 = 1.
        values[static_cast<std::size_t>(i)] = bits ? (static_cast<std::uint8_t>(request.data[5 + i / 8]) >> (i % 8)) & 1u
                                                   : word(request.data, 5 + 2 * i);
    }
    if (const ModbusException e = map.write(table, first, values); e != ModbusException::None)
        return modbusExceptionResponse(fc, e);
    // The answer names what was written.
    return {fc, request.data.left(4)};
}

} // namespace

ModbusPdu modbusExceptionResponse(std::uint8_t functionCode, ModbusException exception)
{
    return {static_cast<std::uint8_t>(functionCode | ExceptionBit), QByteArray(1, static_cast<char>(exception))};
}

ModbusPdu answerModbusRequest(ModbusMap& map, const ModbusPdu& request)
{
    const std::uint8_t fc = request.functionCode;
    // Tests the permission before the request's bytes are looked at: with writes off, even a
    // malformed write gets IllegalFunction.
    const auto writing = [&](ModbusPdu (*write)(ModbusMap&, ModbusTable, const ModbusPdu&), ModbusTable table) {
        // A server that takes no writes has no write functions.
        if (!map.writesAllowed())
            return modbusExceptionResponse(fc, ModbusException::IllegalFunction);
        return write(map, table, request);
    };
    // The enum has a fixed 8-bit base, so any byte may be cast to it; a code with no case reaches
    // the return after the switch.
    switch (static_cast<ModbusFunction>(fc)) {
    case ModbusFunction::ReadCoils:
        return readBits(map, ModbusTable::Coils, request);
    case ModbusFunction::ReadDiscreteInputs:
        return readBits(map, ModbusTable::DiscreteInputs, request);
    case ModbusFunction::ReadHoldingRegisters:
        return readRegisters(map, ModbusTable::HoldingRegisters, request);
    case ModbusFunction::ReadInputRegisters:
        return readRegisters(map, ModbusTable::InputRegisters, request);
    case ModbusFunction::WriteSingleCoil:
        return writing(writeSingle, ModbusTable::Coils);
    case ModbusFunction::WriteSingleRegister:
        return writing(writeSingle, ModbusTable::HoldingRegisters);
    case ModbusFunction::WriteMultipleCoils:
        return writing(writeMultiple, ModbusTable::Coils);
    case ModbusFunction::WriteMultipleRegisters:
        return writing(writeMultiple, ModbusTable::HoldingRegisters);
    }
    return modbusExceptionResponse(fc, ModbusException::IllegalFunction);
}

} // namespace zendrell
