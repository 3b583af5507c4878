/*
 * Feeds port map text with Modbus sections to parsePortMap and checks the resulting configuration
 * or error line. Good sections are compared as whole structures or through the functions that turn
 * them back into text. Faulty ones must leave their port in the map, carrying one message with the
 * file name and the line at fault.
 */
#include "setup/port_map.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// Returns a reference into the parse result, so the caller has to keep that result in a named
// variable for as long as it uses the entry.
const PortMapEntry& only(const PortMapParse& parse)
{
    EXPECT_TRUE(parse.errors.isEmpty()) << parse.errors.join('\n').toStdString();
    EXPECT_EQ(parse.map.ports.size(), 1u);
    return parse.map.ports.front();
}

} // namespace

TEST(ModbusModuleSection, ReadsEveryKeyAndLeavesTheRestAtTheirDefaults)
{
    // The numbers differ from the defaults seen in the second half (port 502, unit 1, poll 10,
    // timeout 200), so a key that was ignored would show. Unit 0 is a valid value, not a sign for
    // "not given".
    const PortMapParse full = parsePortMap(QStringLiteral("[888]\n"
                                                          "backend = modbus\n"
                                                          "host = relays.local\n"
                                                          "port = 1502\n"
                                                          "unit = 0\n"
                                                          "inputs = input-register 7 11\n"
                                                          "outputs = holding-register 3 8\n"
                                                          "poll-ms = 2\n"
                                                          "timeout-ms = 50\n"),
                                           QStringLiteral("ports.conf"));
    const PortMapEntry& entry = only(full);
    EXPECT_TRUE(entry.error.isEmpty()) << entry.error.toStdString();
    // The whole structure is compared, so a key that ends up in the wrong field fails the test
    // too.
    ModbusModuleConfig expected;
    expected.host = QStringLiteral("relays.local");
    expected.port = 1502;
    expected.unit = 0;
    expected.inputs = ModbusModuleConfig::Inputs::InputRegister;
    expected.inputAddress = 7;
    expected.inputBit = 11;
    expected.outputs = ModbusModuleConfig::Outputs::HoldingRegister;
    expected.outputAddress = 3;
    expected.outputBit = 8;
    expected.pollMs = 2;
    expected.timeoutMs = 50;
    EXPECT_EQ(std::get<ModbusModuleConfig>(entry.config), expected);

    // Both addresses are the highest that fit: five inputs from 65531 and eight outputs from 65528
    // each end at 65535.
    const PortMapParse least = parsePortMap(QStringLiteral("[LPT2]\nbackend = modbus\nhost = [fd00::5]\n"
                                                           "inputs = coils 65531\noutputs = coils 65528\n"),
                                            QStringLiteral("ports.conf"));
    const auto& module = std::get<ModbusModuleConfig>(only(least).config);
    // The brackets around an IPv6 address are taken off for the stored host and put back by
    // modbusModuleName, where they keep the address apart from the port number.
    EXPECT_EQ(module.host, QStringLiteral("fd00::5"));
    EXPECT_EQ(modbusModuleName(module), QStringLiteral("[fd00::5]:502 unit 1"));
    EXPECT_EQ(module.pollMs, 10);
    EXPECT_EQ(module.timeoutMs, 200);
    EXPECT_EQ(modbusModuleInputsText(module), QStringLiteral("coils 65531"));
    EXPECT_EQ(modbusModuleOutputsText(module), QStringLiteral("coils 65528"));
}

TEST(ModbusModuleSection, EachFaultIsOneLineNamingFileAndLine)
{
    const struct {
        const char* keys; // after "[LPT1]\nbackend = modbus\n", so the first is line 3
        const char* error;
    } cases[] = {
        {"", "m.conf:1: no host for port LPT1 (host = NAME or ADDRESS of the module)"},
        {"host =\n", "m.conf:3: no host for port LPT1 (host = NAME or ADDRESS of the module)"},
        {"host = a\nport = 0\n", "m.conf:4: port must be a whole number from 1 to 65535, not '0'"},
        {"host = a\nport = 502x\n", "m.conf:4: port must be a whole number from 1 to 65535, not '502x'"},
        {"host = a\nunit = 256\n", "m.conf:4: unit must be a whole number from 0 to 255, not '256'"},
        {"host = a\npoll-ms = 0\n", "m.conf:4: poll-ms must be a whole number from 1 to 10000, not '0'"},
        {"host = a\ntimeout-ms = -5\n", "m.conf:4: timeout-ms must be a whole number from 10 to 60000, not '-5'"},
        {"host = a\ninputs = holding 0\n",
         "m.conf:4: inputs must be 'discrete ADDRESS', 'coils ADDRESS' or 'input-register ADDRESS BIT' (BIT 0 to 11), "
         "not 'holding 0'"},
        {"host = a\ninputs = discrete 65532\n",
         "m.conf:4: inputs must be 'discrete ADDRESS', 'coils ADDRESS' or 'input-register ADDRESS BIT' (BIT 0 to 11), "
         "not 'discrete 65532'"},
        {"host = a\ninputs = input-register 0 12\n",
         "m.conf:4: inputs must be 'discrete ADDRESS', 'coils ADDRESS' or 'input-register ADDRESS BIT' (BIT 0 to 11), "
         "not 'input-register 0 12'"},
        {"host = a\ninputs = discrete 0 1\n",
         "m.conf:4: inputs must be 'discrete ADDRESS', 'coils ADDRESS' or 'input-register ADDRESS BIT' (BIT 0 to 11), "
         "not 'discrete 0 1'"},
        {"host = a\noutputs = holding-register 0 9\n",
         "m.conf:4: outputs must be 'coils ADDRESS' or 'holding-register ADDRESS BIT' (BIT 0 to 8), not "
         "'holding-register 0 9'"},
        {"host = a\noutputs = discrete 0\n",
         "m.conf:4: outputs must be 'coils ADDRESS' or 'holding-register ADDRESS BIT' (BIT 0 to 8), not 'discrete 0'"},
        {"host = a\nchip = c\n", "m.conf:4: unknown key 'chip' for backend modbus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const PortMapParse parse =
            parsePortMap(QStringLiteral("[LPT1]\nbackend = modbus\n") + QString::fromLatin1(c.keys), QStringLiteral("m.conf"));
        // LPT1 is looked up by its address 888. The entry must exist despite the fault, and the
        // ASSERT keeps the next line from following a null pointer.
        ASSERT_TRUE(parse.map.find(888));
        EXPECT_EQ(parse.map.find(888)->error, QString::fromLatin1(c.error));
    }
}
