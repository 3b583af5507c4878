#pragma once

#include "parport_system.h"

#include <QByteArray>
#include <optional>

namespace zendrell {

// The kernel's parallel ports: /proc/sys/dev/parport/*/base-addr, the ppdev
// ioctls on /dev/parportN, and ioperm/inb/outb where already permitted.
class LinuxParportSystem final : public ParportSystem {
public:
    // procFolder and devFolder are there for tests of the /proc reading.
    explicit LinuxParportSystem(QString procFolder = QStringLiteral("/proc/sys/dev/parport"),
                                QString devFolder = QStringLiteral("/dev"));

    std::vector<ParportEntry> ports() override;
    std::optional<std::uint16_t> baseOf(const QString& name) override;
    int open(const QString& device, int& handle) override;
    void close(int handle) override;
    int read(int handle, int reg, std::uint8_t& value) override;
    int write(int handle, int reg, std::uint8_t value) override;
    bool rawAccess(std::uint16_t base) override;
    std::uint8_t rawIn(std::uint16_t address) override;
    void rawOut(std::uint16_t address, std::uint8_t value) override;

private:
    QString procFolder_;
    QString devFolder_;
};

// The base address in the text of a base-addr file ("888\t0\n": base and the
// ECP base), or nothing when it holds no address a port can have.
std::optional<std::uint16_t> parseBaseAddr(const QByteArray& text);

} // namespace zendrell
