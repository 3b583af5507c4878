/*
 * Checks the client's side of a Modbus exchange without a connection. Requests are built, wrapped
 * in a TCP frame and read back by the frame reader, so both ends must agree on the bytes. Answers
 * are then judged together with their request, since the answer to a read does not say which
 * addresses or how many points were asked for. The result is done with its values, an exception
 * with its code, or unfit.
 */
#include "fieldbus/modbus_client_requests.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// The hex text is the data after the function code, two digits a byte; empty text leaves the
// function code alone. Without the cast, the braces would refuse to narrow an int.
ModbusPdu pdu(int functionCode, const char* hex) { return {static_cast<std::uint8_t>(functionCode), QByteArray::fromHex(hex)}; }

} // namespace

TEST(ModbusClientRequests, RequestsAreFramedAsTheServerReadsThem)
{
    // Each request the client makes, through its frame and back through the
    // server's frame reader.
    const std::vector<std::pair<ModbusPdu, ModbusPdu>> rows = {
        {modbusReadRequest(ModbusFunction::ReadDiscreteInputs, 0, 5), pdu(0x02, "00000005")},
        {modbusReadRequest(ModbusFunction::ReadCoils, 0x1234, 5), pdu(0x01, "12340005")},
        {modbusReadRequest(ModbusFunction::ReadInputRegisters, 7, 1), pdu(0x04, "00070001")},
        {modbusWriteCoilsRequest(16, 8, 0xA5), pdu(0x0F, "001000080" "1A5")},
        {modbusWriteRegisterRequest(3, 0xA500), pdu(0x06, "0003A500")},
    };
    for (const auto& [made, expected] : rows) {
        EXPECT_EQ(made, expected);
        const QByteArray bytes = modbusTcpFrame({0xBEEF, 17, made});
        // The length field counts the unit, the function code and the data: a read has 4 data
        // bytes, so it holds 6; the write of eight coils has 6, so it holds 8.
        EXPECT_EQ(bytes.left(7), QByteArray::fromHex("BEEF0000") + char(0) + char(2 + made.data.size()) + char(17));
        ModbusFrameReader reader;
        ASSERT_TRUE(reader.take(bytes));
        const auto frames = reader.takeFrames();
        // An assertion, not an expectation, because the lines below index the first frame.
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].transaction, 0xBEEF);
        EXPECT_EQ(frames[0].unit, 17);
        EXPECT_EQ(frames[0].pdu, expected);
    }
}

TEST(ModbusClientRequests, AnswersAreCheckedAgainstTheirRequest)
{
    using Kind = ModbusAnswer::Kind;
    const ModbusPdu readBits = modbusReadRequest(ModbusFunction::ReadDiscreteInputs, 0, 5);
    const ModbusPdu readCoils = modbusReadRequest(ModbusFunction::ReadCoils, 0, 10);
    const ModbusPdu readRegister = modbusReadRequest(ModbusFunction::ReadInputRegisters, 0, 1);
    // The answer to this write repeats the address and the count but not the pattern 0x81; a
    // register write is answered with its address and value.
    const ModbusPdu writeCoils = modbusWriteCoilsRequest(0, 8, 0x81);
    const ModbusPdu writeRegister = modbusWriteRegisterRequest(2, 0x0102);
    // Rows that name no exception code expect 0, so a done or unfit answer must not carry one.
    struct Row {
        const char* what;
        ModbusPdu request;
        ModbusPdu answer;
        Kind kind;
        std::vector<std::uint16_t> values;
        int exception = 0;
    };
    // Bits are unpacked from the lowest up: 0x15 is 10101, giving 1, 0, 1, 0, 1. For ten coils,
    // 0x03 gives the first eight and 0x02 the last two, 0 and 1. An exception carries the
    // request's function code plus 0x80, so 0x82 fits a 0x02 request and 0x81 does not.
    const Row rows[] = {
        {"five bits", readBits, pdu(0x02, "0115"), Kind::Done, {1, 0, 1, 0, 1}},
        {"ten bits in two bytes", readCoils, pdu(0x01, "020302"), Kind::Done, {1, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"a register", readRegister, pdu(0x04, "02ABCD"), Kind::Done, {0xABCD}},
        {"coils written", writeCoils, pdu(0x0F, "00000008"), Kind::Done, {}},
        {"register written", writeRegister, pdu(0x06, "00020102"), Kind::Done, {}},
        {"exception", readBits, pdu(0x82, "02"), Kind::Exception, {}, 2},
        {"exception to a write", writeCoils, pdu(0x8F, "04"), Kind::Exception, {}, 4},
        {"exception of another function", readBits, pdu(0x81, "02"), Kind::Unfit, {}},
        {"exception without its code", readBits, pdu(0x82, ""), Kind::Unfit, {}},
        {"another function", readBits, pdu(0x01, "0115"), Kind::Unfit, {}},
        {"byte count that does not match", readBits, pdu(0x02, "0215"), Kind::Unfit, {}},
        {"bytes missing", readCoils, pdu(0x01, "0203"), Kind::Unfit, {}},
        {"register short", readRegister, pdu(0x04, "02AB"), Kind::Unfit, {}},
        {"another count written", writeCoils, pdu(0x0F, "00000007"), Kind::Unfit, {}},
        {"another register echoed", writeRegister, pdu(0x06, "00030102"), Kind::Unfit, {}},
        {"another value echoed", writeRegister, pdu(0x06, "00020103"), Kind::Unfit, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ModbusAnswer answer = checkModbusAnswer(row.request, row.answer);
        EXPECT_EQ(answer.kind, row.kind);
        EXPECT_EQ(answer.values, row.values);
        EXPECT_EQ(answer.exception, row.exception);
    }
}

TEST(ModbusClientRequests, ExceptionsAreNamed)
{
    // A code without a known name still gives its number, as 99 does.
    EXPECT_EQ(modbusExceptionText(2), "exception 2 (illegal data address)");
    EXPECT_EQ(modbusExceptionText(11), "exception 11 (gateway target device failed to respond)");
    EXPECT_EQ(modbusExceptionText(99), "exception 99");
}
