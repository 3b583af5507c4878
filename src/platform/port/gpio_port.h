#pragma once

#include "gpio_system.h"
#include "mapped_port.h"

#include <array>
#include <optional>

namespace zendrell {

// A port served by one GPIO chip: up to five of its lines as the inputs, up
// to eight as the outputs, in two line requests (one per direction). Each
// register access is one ioctl: a status read gets the input lines' values
// and shows them as a parallel port's status register would; a data write
// sets the output lines; a data read gives the last byte written.
//
// Outputs are requested with the value they have (first with their
// direction as it is, to read it, then made outputs at that value), so
// taking a chip changes no line; the run's next output write reaches them.
//
// A chip that goes away makes the accesses fail with ENODEV: the requests
// are let go and the port is failing. check(), which the owner calls every
// ParallelPort::kCheckIntervalMs from its event loop, notices a removal while
// no access comes (one cheap read, never a wait) and, once the chip is gone,
// looks for it again: by its label (under any number), or at its path where
// the map names a path. Nothing is written on taking it again.
class GpioPort final : public MappedPort {
public:
    // Takes the chip and lines `config` names; `mapFile` is what errors name.
    static MappedPortOpening open(GpioSystem& system, const QString& mapFile, const GpioPortConfig& config);
    ~GpioPort() override;
    GpioPort(const GpioPort&) = delete;
    GpioPort& operator=(const GpioPort&) = delete;

    std::uint8_t in(int reg) override;
    void out(int reg, std::uint8_t value) override;
    QString description() const override;
    void check() override;

    // What requests carry as their consumer, and what `gpioinfo` shows.
    static constexpr const char* Consumer = "zendrell";

private:
    // One request: its descriptor, and for each of the port's lines of that
    // direction its bit in the request (-1: not mapped).
    template <std::size_t N>
    struct Lines {
        int fd = -1;
        std::array<int, N> bit{};
        std::array<QString, N> shown{}; // the line's name as the status line shows it
        std::uint64_t mask = 0;
    };
    // The chip as taken.
    struct Held {
        QString path;
        QString label;
        Lines<5> inputs;
        Lines<8> outputs;
    };
    struct Trouble {
        QString reason;
        QString fix;
        bool chipMissing = false; // not there (yet): no other fault to tell
    };

    GpioPort(GpioSystem& system, QString mapFile, GpioPortConfig config, Held held);
    static std::optional<Held> take(GpioSystem& system, const QString& mapFile, const GpioPortConfig& config,
                                    Trouble& trouble);
    void letGo();
    // An access failed with `err`.
    void trouble(int err);

    GpioSystem& system_;
    QString mapFile_;
    GpioPortConfig config_;
    Held held_;
    bool holding_ = true;
    std::uint8_t lastStatus_ = 0;
    std::uint8_t lastData_ = 0;
    std::uint8_t lastControl_ = 0;
};

} // namespace zendrell
