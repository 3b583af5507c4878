#pragma once

#include "setup/gpio_port_section.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace zendrell {

// What a GPIO chip says of itself (GPIO_GET_CHIPINFO_IOCTL).
struct GpioChipInfo {
    QString name;  // "gpiochip0"
    QString label; // "pinctrl-bcm2711"
    unsigned lines = 0;
};

// What a chip says of one of its lines (GPIO_V2_GET_LINEINFO_IOCTL).
struct GpioLineInfo {
    QString name;     // "GPIO17"; empty when the chip names none
    bool used = false; // requested by someone (or held by the kernel)
    QString consumer; // who holds it
};

// How one line is asked for: an input, an output, or (output false, asIs
// true) with its direction left as it is, so that its present value can be
// read without changing it.
struct GpioLineRequest {
    unsigned offset = 0;
    bool output = false;
    bool asIs = false;
    bool activeLow = false;
    GpioLineConfig::Bias bias = GpioLineConfig::Bias::AsIs;
};

// The thin operating-system layer under the GPIO backend: the kernel's GPIO
// character device, uAPI v2. Everything above it (finding chips and lines,
// conversions, failure handling) is tested against a fake of it. Errors are
// errno values (0 = success); ENODEV on a held descriptor means the chip
// went away. Descriptors are plain ints, closed with close().
class GpioSystem {
public:
    virtual ~GpioSystem() = default;

    // The chips' device nodes now ("/dev/gpiochip0", ...), sorted.
    virtual std::vector<QString> chipPaths() = 0;
    virtual int openChip(const QString& path, int& chip) = 0;
    virtual int chipInfo(int chip, GpioChipInfo& info) = 0;
    virtual int lineInfo(int chip, unsigned offset, GpioLineInfo& info) = 0;
    // One request for up to 64 lines of the chip, under the consumer name;
    // bit i of `values` is the i-th line's value for lines asked for as
    // outputs. On success `request` is its descriptor.
    virtual int requestLines(int chip, const std::vector<GpioLineRequest>& lines, std::uint64_t values,
                             const QString& consumer, int& request) = 0;
    // Changes a request's lines to `lines` (the same offsets, in order).
    virtual int reconfigure(int request, const std::vector<GpioLineRequest>& lines, std::uint64_t values) = 0;
    // Bit i: the i-th line of the request, active (1) or not, for the lines of `mask`.
    virtual int getValues(int request, std::uint64_t mask, std::uint64_t& values) = 0;
    virtual int setValues(int request, std::uint64_t mask, std::uint64_t values) = 0;
    virtual void close(int fd) = 0;
};

} // namespace zendrell
