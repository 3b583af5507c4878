/*
 * Turns a client's requests into PDUs and bytes, and judges what comes back. The request PDU is
 * the sole memory between the two halves: checkModbusAnswer takes the requested count from the
 * request's own bytes, so a caller keeps the PDU it sent until the answer arrives. Nothing here
 * holds state or does I/O. Words go out high byte first.
 */
#include "modbus_client_requests.h"

namespace zendrell {

namespace {

constexpr std::uint8_t ExceptionBit = 0x80;

void appendWord(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

std::uint16_t word(const QByteArray& data, qsizetype at)
{
    // The casts to unsigned come first because char may be signed: a byte of 0x80 or more would
    // otherwise spread its sign over the high bits. 0x12 and 0x34 give 0x1234. Both bytes must lie
    // inside the data.
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[at]) << 8) | static_cast<std::uint8_t>(data[at + 1]));
}

ModbusAnswer unfit() { return {}; }

ModbusAnswer done(std::vector<std::uint16_t> values = {})
{
    return {ModbusAnswer::Kind::Done, 0, std::move(values)};
}

} // namespace

QByteArray modbusTcpFrame(const ModbusFrame& frame)
{
    QByteArray out;
    out.reserve(ModbusFrameReader::HeaderSize + 1 + frame.pdu.data.size());
    appendWord(out, frame.transaction);
    appendWord(out, 0);
    // A read request has 4 data bytes, so the length field is 6 and the whole frame is 12 bytes.
    appendWord(out, static_cast<std::uint16_t>(2 + frame.pdu.data.size())); // unit, function, data
    out.append(static_cast<char>(frame.unit));
    out.append(static_cast<char>(frame.pdu.functionCode));
    return out + frame.pdu.data;
}

ModbusPdu modbusReadRequest(ModbusFunction function, std::uint16_t first, std::uint16_t count)
{
    ModbusPdu pdu{static_cast<std::uint8_t>(function), {}};
    appendWord(pdu.data, first);
    appendWord(pdu.data, count);
    return pdu;
}

ModbusPdu modbusWriteCoilsRequest(std::uint16_t first, int count, std::uint8_t bits)
{
    ModbusPdu pdu{static_cast<std::uint8_t>(ModbusFunction::WriteMultipleCoils), {}};
    appendWord(pdu.data, first);
    appendWord(pdu.data, static_cast<std::uint16_t>(count));
    // The byte count is fixed at 1, which is why count must stay within 1-8.
    pdu.data.append(char(1));
    // Bits past the count are cleared: with count 3 the mask is 7, so 0xFF goes out as 0x07.
    pdu.data.append(static_cast<char>(bits & ((1u << count) - 1)));
    return pdu;
}

ModbusPdu modbusWriteRegisterRequest(std::uint16_t address, std::uint16_t value)
{
    ModbusPdu pdu{static_cast<std::uint8_t>(ModbusFunction::WriteSingleRegister), {}};
    appendWord(pdu.data, address);
    appendWord(pdu.data, value);
    return pdu;
}

ModbusAnswer checkModbusAnswer(const ModbusPdu& request, const ModbusPdu& answer)
{
    const std::uint8_t fc = request.functionCode;
    // Tested before the plain function code, because a refusal of function 0x03 comes as 0x83 and
    // would otherwise be Unfit.
    if (answer.functionCode == (fc | ExceptionBit)) {
        if (answer.data.size() != 1)
            return unfit();
        return {ModbusAnswer::Kind::Exception, static_cast<std::uint8_t>(answer.data[0]), {}};
    }
    // The size check guards the reading of bytes 2 and 3 just below.
    if (answer.functionCode != fc || request.data.size() < 4)
        return unfit();
    const int count = word(request.data, 2);
    switch (static_cast<ModbusFunction>(fc)) {
    case ModbusFunction::ReadCoils:
    case ModbusFunction::ReadDiscreteInputs: {
        // A byte count, then eight bits a byte, the first in the lowest bit.
        const int bytes = (count + 7) / 8;
        // Ten bits need (10 + 7) / 8 = 2 bytes, so the data must be exactly 3 long; bit 9 is then
        // bit 1 of data[2].
        if (answer.data.size() != 1 + bytes || static_cast<std::uint8_t>(answer.data[0]) != bytes)
            return unfit();
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = (static_cast<std::uint8_t>(answer.data[1 + i / 8]) >> (i % 8)) & 1u;
        return done(std::move(values));
    }
    case ModbusFunction::ReadHoldingRegisters:
    case ModbusFunction::ReadInputRegisters: {
        // The byte count tops out at 255, so a request for more than 127 registers never finds a
        // fitting answer.
        if (answer.data.size() != 1 + 2 * count || static_cast<std::uint8_t>(answer.data[0]) != 2 * count)
            return unfit();
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = word(answer.data, 1 + 2 * i);
        return done(std::move(values));
    }
    case ModbusFunction::WriteSingleCoil:
    case ModbusFunction::WriteSingleRegister:
        // The answer repeats the request.
        return answer.data == request.data ? done() : unfit();
    case ModbusFunction::WriteMultipleCoils:
    case ModbusFunction::WriteMultipleRegisters:
        // The answer names what was written.
        return answer.data == request.data.left(4) ? done() : unfit();
    }
    // Reached for a function code that has no case above.
    return unfit();
}

QString modbusExceptionText(std::uint8_t code)
{
    const char* name = nullptr;
    switch (code) {
    case 1: name = "illegal function"; break;
    case 2: name = "illegal data address"; break;
    case 3: name = "illegal data value"; break;
    case 4: name = "server device failure"; break;
    case 5: name = "acknowledge"; break;
    case 6: name = "server device busy"; break;
    case 8: name = "memory parity error"; break;
    case 10: name = "gateway path unavailable"; break;
    case 11: name = "gateway target device failed to respond"; break;
    default: break;
    }
    // Codes without a name, such as 7 or 9, give the number alone.
    if (!name)
        return QStringLiteral("exception %1").arg(code);
    return QStringLiteral("exception %1 (%2)").arg(code).arg(QLatin1String(name));
}

} // namespace zendrell
