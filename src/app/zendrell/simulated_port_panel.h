#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QTimer;

namespace zendrell {
class LinuxPort;

namespace ui {
class Lamp;

// The simulated port from the window: a switch for each of the five input
// pins and a lamp for each of the eight data lines of the port selected on
// the LinuxPort. It re-reads the register file every 50 ms, so changes made
// by other processes (zendrell-port) show as well. While a real parallel port
// is selected the switches are disabled.
class SimulatedPortPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 50;

    explicit SimulatedPortPanel(LinuxPort& port, QWidget* parent = nullptr);

    QTimer* refreshTimer() const { return timer_; }

public slots:
    // Shows the registers as they are now.
    void refresh();

private:
    void pinClicked(int pin, bool high);

    LinuxPort& port_;
    QLabel* caption_;
    std::array<QCheckBox*, 5> pins_{};
    std::array<Lamp*, 8> lamps_{};
    QTimer* timer_;
};

} // namespace ui
} // namespace zendrell
