/*
 * Sends Modbus function codes and data through answerModbusRequest to a map over a simulated
 * controller, and compares what comes back. The first test checks the answer bytes, refusals
 * included, after a short program has set known outputs; the second checks that writes arrive in
 * the controller's state and preset fields. Addresses on the wire count from 0, so address 8 is
 * latch 9.
 */
#include "fieldbus/modbus_requests.h"
#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// Takes ints, so that values above 127 can be listed without a narrowing error; each is cut to one
// byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

} // namespace

// Requests as they come off the wire, and the answers, byte for byte.
TEST(ModbusRequests, AnswersFollowTheProtocol)
{
    // A refusal answers with the function code plus 0x80 and one byte: 1 for an illegal function,
    // 2 for an illegal address, 3 for an illegal value. Function 0x01 refused is thus 0x81.
    struct Row {
        const char* what;
        bool writable;
        int functionCode;
        QByteArray data;
        int answerCode;
        QByteArray answer;
    };
    // The run leaves outputs 2, 6 and 10 on: bits 1 and 5 make 0x22, and coil 10 is bit 1 of the
    // second byte, 0x02. In the 16 discrete inputs, inputs 1 and 3 (0x05) join output 6 read back
    // (0x20) to give 0x25. A count over the protocol's limit answers 3 even where the range also
    // leaves the table, so the count is judged before the address. The 124 registers carry a
    // matching 248 bytes, so that only their number can be refused.
    const Row rows[] = {
        // Reads: bits packed from the lowest bit, registers high byte first.
        {"coils 1-10", false, 0x01, bytes({0, 0, 0, 10}), 0x01, bytes({2, 0x22, 0x02})},
        {"discrete inputs 1-5", false, 0x02, bytes({0, 0, 0, 5}), 0x02, bytes({1, 0x05})},
        {"timer presets 1-2", false, 0x03, bytes({0, 0, 0, 2}), 0x03, bytes({4, 0x03, 0xE8, 0x09, 0xC4})},
        {"output byte, input bits", false, 0x04, bytes({0, 0, 0, 2}), 0x04, bytes({4, 0, 0x22, 0, 0x05})},
        {"discrete inputs 1-16", false, 0x02, bytes({0, 0, 0, 16}), 0x02, bytes({2, 0x25, 0x02})},
        {"the last discrete input", false, 0x02, bytes({0, 98, 0, 1}), 0x02, bytes({1, 0})},
        // The protocol's own bounds and lengths.
        {"no coils", false, 0x01, bytes({0, 0, 0, 0}), 0x81, bytes({3})},
        {"2001 coils", false, 0x01, bytes({0, 0, 0x07, 0xD1}), 0x81, bytes({3})},
        {"126 registers", false, 0x04, bytes({0, 0, 0, 126}), 0x84, bytes({3})},
        {"a read one byte short", false, 0x03, bytes({0, 0, 0}), 0x83, bytes({3})},
        {"a read one byte long", false, 0x03, bytes({0, 0, 0, 1, 0}), 0x83, bytes({3})},
        {"coils past the end", false, 0x01, bytes({0, 90, 0, 2}), 0x81, bytes({2})},
        {"register 65535", false, 0x03, bytes({0xFF, 0xFF, 0, 1}), 0x83, bytes({2})},
        // Functions the server has not.
        {"read/write registers", true, 0x17, bytes({0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}), 0x97, bytes({1})},
        {"device identification", true, 0x2B, bytes({0x0E, 1, 0}), 0xAB, bytes({1})},
        {"a user function", true, 0x41, bytes({1, 2}), 0xC1, bytes({1})},
        // Writes while read-only: the write functions are not there.
        {"coil, read-only", false, 0x05, bytes({0, 8, 0xFF, 0}), 0x85, bytes({1})},
        {"register, read-only", false, 0x06, bytes({0, 0, 0, 5}), 0x86, bytes({1})},
        {"coils, read-only", false, 0x0F, bytes({0, 8, 0, 1, 1, 1}), 0x8F, bytes({1})},
        {"registers, read-only", false, 0x10, bytes({0, 0, 0, 1, 2, 0, 5}), 0x90, bytes({1})},
        // Writes: single ones echo the request, multiple ones name the range.
        {"latch 9 on", true, 0x05, bytes({0, 8, 0xFF, 0}), 0x05, bytes({0, 8, 0xFF, 0})},
        {"latch 9, a bad coil value", true, 0x05, bytes({0, 8, 0x12, 0x34}), 0x85, bytes({3})},
        {"output 1", true, 0x05, bytes({0, 0, 0xFF, 0}), 0x85, bytes({2})},
        {"timer preset 1500", true, 0x06, bytes({0, 0, 0x05, 0xDC}), 0x06, bytes({0, 0, 0x05, 0xDC})},
        {"counter preset 1000", true, 0x06, bytes({0, 4, 0x03, 0xE8}), 0x86, bytes({3})},
        {"latches 9-11", true, 0x0F, bytes({0, 8, 0, 3, 1, 0x05}), 0x0F, bytes({0, 8, 0, 3})},
        {"latches, byte count short", true, 0x0F, bytes({0, 8, 0, 9, 1, 0xFF}), 0x8F, bytes({3})},
        {"latches, data missing", true, 0x0F, bytes({0, 8, 0, 3, 1}), 0x8F, bytes({3})},
        {"presets 1-2", true, 0x10, bytes({0, 0, 0, 2, 4, 0, 1, 0, 2}), 0x10, bytes({0, 0, 0, 2})},
        {"presets, byte count odd", true, 0x10, bytes({0, 0, 0, 2, 3, 0, 1, 0}), 0x90, bytes({3})},
        {"124 registers", true, 0x10, bytes({0, 0, 0, 124, 248}) + QByteArray(248, '\0'), 0x90, bytes({3})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new rig for each row keeps a write in one row from showing in the next.
        Rig rig;
        // Only preset 2 is set; preset 1 keeps its initial 1000, read back as 03 E8, beside 2500
        // as 09 C4.
        rig.setup.timerPresets[2].set(QStringLiteral("2500"));
        rig.setInputs({1, 3});
        rig.run(QStringLiteral("out 2\nout 6\nout 10"), 60);
        ModbusMap map(rig.controller, r.writable);
        const ModbusPdu answer = answerModbusRequest(map, {static_cast<std::uint8_t>(r.functionCode), r.data});
        EXPECT_EQ(answer.functionCode, r.answerCode);
        // Compared as spaced hex, so that a failure prints readable bytes.
        EXPECT_EQ(answer.data.toHex(' '), r.answer.toHex(' '));
    }
}

// What a write answered is what the controller now holds.
TEST(ModbusRequests, WritesReachTheController)
{
    Rig rig;
    ModbusMap map(rig.controller, true);
    // Three coils from address 8, lowest bit first: 0x05 is 1, 0, 1, so latches 9 and 11 go on and
    // 10 stays off. outputValues is indexed by point number, one more than the coil address.
    answerModbusRequest(map, {0x0F, bytes({0, 8, 0, 3, 1, 0x05})});
    EXPECT_TRUE(rig.controller.state().outputValues[9]);
    EXPECT_FALSE(rig.controller.state().outputValues[10]);
    EXPECT_TRUE(rig.controller.state().outputValues[11]);
    // One request crosses from the last counter preset, address 7, to the flasher, address 8: 03
    // E7 is 999, the highest a counter takes, and 01 F4 is 500.
    answerModbusRequest(map, {0x10, bytes({0, 7, 0, 2, 4, 0x03, 0xE7, 0x01, 0xF4})});
    EXPECT_EQ(rig.setup.counterPresets[4].text(), QStringLiteral("999"));
    EXPECT_EQ(rig.setup.flash.text(), QStringLiteral("500"));
    // FF 00 switches a coil on and 00 00 off, so this clears the latch set above.
    answerModbusRequest(map, {0x05, bytes({0, 8, 0, 0})});
    EXPECT_FALSE(rig.controller.state().outputValues[9]);
}
