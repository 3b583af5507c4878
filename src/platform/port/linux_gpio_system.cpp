/*
 * Talks to the kernel's GPIO character device through ioctls and hands back errno values, with 0
 * for success. requestLines and reconfigure turn a list of line requests into one kernel
 * configuration, in which a line is known by its position in the list and not by its offset on the
 * chip; getValues and setValues use the same positions as bits. Chip descriptors come from
 * openChip and request descriptors from requestLines, and the caller gives both back through
 * close. Output parameters are written only on success.
 */
#include "linux_gpio_system.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zendrell {

namespace {

// Repeats a call that a signal interrupted, so callers never see EINTR as a failure of the chip.
int ioctlErr(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? errno : 0;
}

std::uint64_t flagsOf(const GpioLineRequest& line)
{
    std::uint64_t flags = 0;
    if (line.activeLow)
        flags |= GPIO_V2_LINE_FLAG_ACTIVE_LOW;
    if (line.asIs)
        return flags; // no direction: no bias either (the kernel asks for one)
    flags |= line.output ? GPIO_V2_LINE_FLAG_OUTPUT : GPIO_V2_LINE_FLAG_INPUT;
    switch (line.bias) {
    case GpioLineConfig::Bias::AsIs:
        break;
    case GpioLineConfig::Bias::PullUp:
        flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_UP;
        break;
    case GpioLineConfig::Bias::PullDown:
        flags |= GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN;
        break;
    case GpioLineConfig::Bias::Disabled:
        flags |= GPIO_V2_LINE_FLAG_BIAS_DISABLED;
        break;
    }
    return flags;
}

// The request's configuration: the lines' flags, grouped (each distinct set
// of flags but the first as an attribute naming its lines), and the output
// values of the output lines.
bool fillConfig(gpio_v2_line_config& config, const std::vector<GpioLineRequest>& lines, std::uint64_t values)
{
    // The kernel refuses a configuration whose padding is not zero, and the code below counts on
    // num_attrs and the masks starting at 0.
    std::memset(&config, 0, sizeof config);
    if (lines.empty() || lines.size() > GPIO_V2_LINES_MAX)
        return false;
    // These flags apply to each line that no flags attribute names, so lines that are all alike
    // need no such attribute.
    config.flags = flagsOf(lines[0]);
    std::uint64_t outputs = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].output)
            outputs |= std::uint64_t{1} << i;
        const std::uint64_t flags = flagsOf(lines[i]);
        if (flags == config.flags)
            continue;
        // Looks for an attribute that already has these flags and ends at num_attrs if there is
        // none. Lines with flags A, B, A, B give the default A and one attribute for B with mask
        // 0b1010.
        std::uint32_t a = 0;
        while (a < config.num_attrs
               && !(config.attrs[a].attr.id == GPIO_V2_LINE_ATTR_ID_FLAGS && config.attrs[a].attr.flags == flags))
            ++a;
        if (a == config.num_attrs) {
            if (a + 1 >= GPIO_V2_LINE_NUM_ATTRS_MAX)
                return false; // one slot stays for the output values
            config.attrs[a].attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
            config.attrs[a].attr.flags = flags;
            ++config.num_attrs;
        }
        config.attrs[a].mask |= std::uint64_t{1} << i;
    }
    if (outputs) {
        gpio_v2_line_config_attribute& v = config.attrs[config.num_attrs++];
        v.attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
        // Value bits of lines that are not outputs are dropped: values 0b111 with outputs 0b101
        // sends 0b101.
        v.attr.values = values & outputs;
        v.mask = outputs;
    }
    return true;
}

} // namespace

std::vector<QString> LinuxGpioSystem::chipPaths()
{
    std::vector<QString> paths;
    // Device nodes are not regular files, so QDir lists them only with the System filter.
    const QStringList names = QDir(devFolder_).entryList({QStringLiteral("gpiochip*")}, QDir::System | QDir::Files);
    for (const QString& n : names)
        paths.push_back(QDir(devFolder_).filePath(n));
    // gpiochip2 before gpiochip10.
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        // The paths share folder and prefix, so for numbered nodes a shorter path means a smaller
        // number; at equal length, text order is number order.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return paths;
}

int LinuxGpioSystem::openChip(const QString& path, int& chip)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    chip = fd;
    return 0;
}

int LinuxGpioSystem::chipInfo(int chip, GpioChipInfo& info)
{
    gpiochip_info raw{};
    if (const int err = ioctlErr(chip, GPIO_GET_CHIPINFO_IOCTL, &raw))
        return err;
    // The name fields are fixed-size arrays, so strnlen keeps the read inside the array even when
    // no terminator is found.
    info.name = QString::fromUtf8(raw.name, static_cast<qsizetype>(strnlen(raw.name, sizeof raw.name)));
    info.label = QString::fromUtf8(raw.label, static_cast<qsizetype>(strnlen(raw.label, sizeof raw.label)));
    info.lines = raw.lines;
    return 0;
}

int LinuxGpioSystem::lineInfo(int chip, unsigned offset, GpioLineInfo& info)
{
    gpio_v2_line_info raw{};
    raw.offset = offset;
    if (const int err = ioctlErr(chip, GPIO_V2_GET_LINEINFO_IOCTL, &raw))
        return err;
    info.name = QString::fromUtf8(raw.name, static_cast<qsizetype>(strnlen(raw.name, sizeof raw.name)));
    info.used = (raw.flags & GPIO_V2_LINE_FLAG_USED) != 0;
    info.consumer = QString::fromUtf8(raw.consumer, static_cast<qsizetype>(strnlen(raw.consumer, sizeof raw.consumer)));
    return 0;
}

int LinuxGpioSystem::requestLines(int chip, const std::vector<GpioLineRequest>& lines, std::uint64_t values,
                                  const QString& consumer, int& request)
{
    gpio_v2_line_request raw{};
    // An empty list, too many lines or too many distinct sets of flags ends here, before the
    // kernel is asked.
    if (!fillConfig(raw.config, lines, values))
        return EINVAL;
    for (std::size_t i = 0; i < lines.size(); ++i)
        raw.offsets[i] = lines[i].offset;
    raw.num_lines = static_cast<std::uint32_t>(lines.size());
    // One byte is left for the terminator, which the zeroed struct already supplies.
    const QByteArray name = consumer.toUtf8().left(GPIO_MAX_NAME_SIZE - 1);
    std::memcpy(raw.consumer, name.constData(), static_cast<std::size_t>(name.size()));
    if (const int err = ioctlErr(chip, GPIO_V2_GET_LINE_IOCTL, &raw))
        return err;
    request = raw.fd;
    // The kernel opens it with O_CLOEXEC already; no program started later holds it.
    return 0;
}

int LinuxGpioSystem::reconfigure(int request, const std::vector<GpioLineRequest>& lines, std::uint64_t values)
{
    // The configuration carries no offsets: the kernel applies bit i to the i-th line of the
    // original request, so lines in another order would get each other's settings.
    gpio_v2_line_config config{};
    if (!fillConfig(config, lines, values))
        return EINVAL;
    return ioctlErr(request, GPIO_V2_LINE_SET_CONFIG_IOCTL, &config);
}

int LinuxGpioSystem::getValues(int request, std::uint64_t mask, std::uint64_t& values)
{
    gpio_v2_line_values raw{};
    raw.mask = mask;
    if (const int err = ioctlErr(request, GPIO_V2_LINE_GET_VALUES_IOCTL, &raw))
        return err;
    values = raw.bits & mask;
    return 0;
}

int LinuxGpioSystem::setValues(int request, std::uint64_t mask, std::uint64_t values)
{
    gpio_v2_line_values raw{};
    raw.mask = mask;
    raw.bits = values & mask;
    return ioctlErr(request, GPIO_V2_LINE_SET_VALUES_IOCTL, &raw);
}

void LinuxGpioSystem::close(int fd)
{
    // A descriptor of -1 stands for nothing held, so closing it does nothing.
    if (fd >= 0)
        ::close(fd);
}

} // namespace zendrell
