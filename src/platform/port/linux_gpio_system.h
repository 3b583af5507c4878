#pragma once

#include "gpio_system.h"

namespace zendrell {

// GpioSystem on the kernel's GPIO character device (/dev/gpiochipN,
// linux/gpio.h uAPI v2). No call blocks: nothing waits on line events.
class LinuxGpioSystem final : public GpioSystem {
public:
    // `devFolder` holds the chips' nodes (tests may point elsewhere).
    explicit LinuxGpioSystem(QString devFolder = QStringLiteral("/dev")) : devFolder_(std::move(devFolder)) {}

    std::vector<QString> chipPaths() override;
    int openChip(const QString& path, int& chip) override;
    int chipInfo(int chip, GpioChipInfo& info) override;
    int lineInfo(int chip, unsigned offset, GpioLineInfo& info) override;
    int requestLines(int chip, const std::vector<GpioLineRequest>& lines, std::uint64_t values,
                     const QString& consumer, int& request) override;
    int reconfigure(int request, const std::vector<GpioLineRequest>& lines, std::uint64_t values) override;
    int getValues(int request, std::uint64_t mask, std::uint64_t& values) override;
    int setValues(int request, std::uint64_t mask, std::uint64_t values) override;
    void close(int fd) override;

private:
    QString devFolder_;
};

} // namespace zendrell
