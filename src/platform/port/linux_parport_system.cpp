#include "linux_parport_system.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zendrell {

std::optional<std::uint16_t> parseBaseAddr(const QByteArray& text)
{
    const QList<QByteArray> fields = text.simplified().split(' ');
    if (fields.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong base = fields.first().toULongLong(&ok);
    // The kernel writes -1 or 0 where a port has no I/O base (some USB adapters).
    if (!ok || base == 0 || base > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(base);
}

LinuxParportSystem::LinuxParportSystem(QString procFolder, QString devFolder)
    : procFolder_(std::move(procFolder)), devFolder_(std::move(devFolder))
{
}

std::vector<ParportEntry> LinuxParportSystem::ports()
{
    std::vector<ParportEntry> result;
    const QStringList names = QDir(procFolder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!name.startsWith(u"parport"))
            continue; // "default" holds the defaults, not a port
        if (const auto base = baseOf(name))
            result.push_back({name, devFolder_ + u'/' + name, *base});
    }
    return result;
}

std::optional<std::uint16_t> LinuxParportSystem::baseOf(const QString& name)
{
    QFile file(procFolder_ + u'/' + name + QStringLiteral("/base-addr"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseBaseAddr(file.readAll());
}

int LinuxParportSystem::open(const QString& device, int& handle)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Exclusive: no other driver (lp) or process may share the port while we
    // hold it. The kernel refuses the exclusive claim with ENXIO when another
    // device is registered on the port; that is the port being busy. The claim
    // does not block in that case, which a shared claim of a held port would.
    int err = 0;
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0)
        err = errno == ENXIO ? EBUSY : errno;
    if (err != 0) {
        ::close(fd);
        return err;
    }
    handle = fd;
    return 0;
}

void LinuxParportSystem::close(int handle)
{
    if (handle < 0)
        return;
    ::ioctl(handle, PPRELEASE);
    ::close(handle);
}

int LinuxParportSystem::read(int handle, int reg, std::uint8_t& value)
{
    static constexpr unsigned long requests[3] = {PPRDATA, PPRSTATUS, PPRCONTROL};
    unsigned char b = 0;
    if (::ioctl(handle, requests[reg], &b) != 0)
        return errno;
    value = b;
    return 0;
}

int LinuxParportSystem::write(int handle, int reg, std::uint8_t value)
{
    if (reg == 1)
        return 0; // the status register cannot be written
    unsigned char b = value;
    if (::ioctl(handle, reg == 0 ? PPWDATA : PPWCONTROL, &b) != 0)
        return errno;
    return 0;
}

bool LinuxParportSystem::rawAccess(std::uint16_t base)
{
    // Succeeds only for a process that already holds CAP_SYS_RAWIO; we never
    // ask for it.
    return base <= 0xFFFF - 2 && ::ioperm(base, 3, 1) == 0;
}

std::uint8_t LinuxParportSystem::rawIn(std::uint16_t address) { return ::inb(address); }

void LinuxParportSystem::rawOut(std::uint16_t address, std::uint8_t value) { ::outb(value, address); }

} // namespace zendrell
