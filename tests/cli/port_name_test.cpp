/*
 * Checks how a printer port's name or number becomes a base address, and how "--port" is read from
 * the command line on top of that. A failed option leaves the port choice at its default, LPT2 at
 * 632, and reports through the error text.
 */
#include "cli/port_name.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(PortName, NamesAndNumbersGiveTheBaseAddress)
{
    // Numbers are cut to 16 bits, not refused: 70000 - 65536 = 4464, and -1 gives 65535. Names
    // must match in case, and a leading space is not skipped.
    const struct {
        const char* name;
        std::optional<std::uint16_t> base;
    } cases[] = {
        {"LPT1", 888},     {"LPT2", 632},       {"956", 956},     {"70000", 4464}, {"$D010", 0xD010},
        {"0x378", 0x378},  {"-1", 65535},       {"lpt1", std::nullopt}, {"", std::nullopt},
        {"LPT3", std::nullopt}, {" 888", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portBaseFromName(QString::fromLatin1(c.name)), c.base) << c.name;
}

TEST(PortName, PortOptionOfTheCommandLine)
{
    const struct {
        QStringList args;
        bool taken;
        qsizetype next; // index after the option
        const char* name;
        std::uint16_t base;
        const char* errorHas;
    } cases[] = {
        {{"--port", "LPT1", "x"}, true, 2, "LPT1", 888, ""},
        {{"--port=0x3BC", "x"}, true, 1, "0x3BC", 0x3BC, ""},
        {{"--port"}, true, 1, "LPT2", 632, "--port needs a port"},
        {{"--port", "zz"}, true, 2, "LPT2", 632, "'zz' is not a port"},
        {{"--port="}, true, 1, "LPT2", 632, "'' is not a port"},
        {{"--ports", "LPT1"}, false, 1, "LPT2", 632, ""},
        {{"LPT1"}, false, 1, "LPT2", 632, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        qsizetype i = 0;
        PortChoice port;
        QString error;
        EXPECT_EQ(takePortOption(c.args, i, port, error), c.taken);
        // On return i stands on the last argument used, so that the caller's own ++i reaches the
        // next one. "--port" without a value therefore leaves it at 0.
        EXPECT_EQ(i + 1, c.next);
        EXPECT_EQ(port.name, QString::fromLatin1(c.name));
        EXPECT_EQ(port.base, c.base);
        EXPECT_TRUE(*c.errorHas ? error.contains(QString::fromLatin1(c.errorHas)) : error.isEmpty())
            << error.toStdString();
    }
}

} // namespace
} // namespace zendrell
