#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace zendrell {

// The three registers of one parallel port, by offset from its base address.
enum PortRegister : int { DataRegister = 0, StatusRegister = 1, ControlRegister = 2 };

// One port at one base address, reached one way (ppdev, raw I/O, a simulated
// register file). Accesses never report errors to the caller: a backend that
// meets trouble goes on as well as it can, says so through failing() and
// failure(), and calls healthChanged when it starts or stops failing.
class PortBackend {
public:
    virtual ~PortBackend() = default;

    // reg is 0, 1 or 2 (a PortRegister).
    virtual std::uint8_t in(int reg) = 0;
    virtual void out(int reg, std::uint8_t value) = 0;

    bool failing() const { return failing_; }
    // What is wrong while failing (for example "/dev/parport0: Input/output error").
    const QString& failure() const { return failure_; }

    std::function<void()> healthChanged;

protected:
    // Records the backend's health; calls healthChanged when failing starts or
    // ends, and when a failure goes on for another reason (the user is told
    // what is wrong now).
    void setFailure(const QString& failure)
    {
        const bool failing = !failure.isEmpty();
        if (failing == failing_ && failure == failure_)
            return;
        failing_ = failing;
        failure_ = failure;
        if (healthChanged)
            healthChanged();
    }

private:
    bool failing_ = false;
    QString failure_;
};

} // namespace zendrell
