/*
 * Tests how the system layer finds parallel ports: parsing the text of a base-addr file into an
 * I/O base, listing the ports of a folder, and opening a device. The listing runs on a temporary
 * folder laid out like the proc tree, so its result does not depend on the machine's own ports.
 */
#include "platform/port/linux_parport_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace zendrell {
namespace {

TEST(ParseBaseAddr, TakesTheFirstNumber)
{
    // A base must lie in 1 to 65535: 888 is taken whatever follows the tab, while 0, -1 and 65536
    // (one past 16 bits) give nothing.
    const struct {
        QByteArray text;
        std::optional<std::uint16_t> base;
    } cases[] = {
        {"888\t0\n", 888},      {"632\t1656\n", 632}, {"53264\t53256\n", 53264}, {"888", 888},
        {"0\t0\n", std::nullopt}, {"-1\t-1\n", std::nullopt}, {"65536\t0\n", std::nullopt},
        {"", std::nullopt},     {"x\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseBaseAddr(c.text), c.base) << c.text.toStdString();
}

TEST(LinuxParportSystem, ListsThePortsOfTheProcFolder)
{
    QTemporaryDir proc;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QDir(proc.path()).mkpath(name);
        QFile f(proc.path() + u'/' + name + QStringLiteral("/base-addr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("parport0", "888\t0\n");
    write("parport1", "53264\t53256\n");
    write("parport2", "-1\t-1\n");        // no I/O base (a USB adapter)
    QDir(proc.path()).mkpath("default"); // the defaults folder, not a port
    QDir(proc.path()).mkpath("parport3"); // no base-addr file

    LinuxParportSystem system(proc.path(), "/dev");
    const std::vector<ParportEntry> ports = system.ports();
    // Of the five folders made above, those without a usable base yield no entry.
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "parport0");
    EXPECT_EQ(ports[0].device, "/dev/parport0");
    EXPECT_EQ(ports[0].base, 888);
    EXPECT_EQ(ports[1].device, "/dev/parport1");
    // 0xD010 is the decimal 53264 written above: 208 * 256 + 16.
    EXPECT_EQ(ports[1].base, 0xD010);
    EXPECT_EQ(system.baseOf("parport1"), 0xD010);
    EXPECT_EQ(system.baseOf("parport2"), std::nullopt);
    EXPECT_EQ(system.baseOf("parport7"), std::nullopt) << "gone";
}

TEST(LinuxParportSystem, OpeningAMissingDeviceSaysSo)
{
    LinuxParportSystem system;
    int handle = -1;
    EXPECT_EQ(system.open("/nonexistent/parport9", handle), ENOENT);
    // A failed open leaves the caller's handle untouched.
    EXPECT_EQ(handle, -1);
}

} // namespace
} // namespace zendrell
