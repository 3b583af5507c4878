/*
 * Shows the simulated port's input pins as checkboxes and its data lines as lamps. The port holds
 * the state: a click writes a pin level to it, and a refresh, run by the timer and after each
 * click, reads the registers back into the widgets. While no simulated port is selected the panel
 * stays visible with its switches disabled.
 */
#include "simulated_port_panel.h"

#include "ui/widgets/lamp.h"

#include "base/input_pins.h"
#include "platform/port/linux_port.h"
#include "platform/port/simulated_port.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

namespace zendrell::ui {

SimulatedPortPanel::SimulatedPortPanel(LinuxPort& port, QWidget* parent)
    : QWidget(parent), port_(port), caption_(new QLabel(this)), timer_(new QTimer(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(caption_, 0, 0, 1, 2);

    grid->addWidget(new QLabel(tr("Input pins:"), this), 1, 0);
    auto* pinRow = new QHBoxLayout;
    // The switches in the order of the inputs they feed.
    for (std::size_t i = 0; i < InputPins.size(); ++i) {
        const InputPin& p = InputPins[i];
        const int pin = p.pin;
        auto* box = new QCheckBox(tr("Pin %1").arg(pin), this);
        box->setObjectName(QStringLiteral("pin%1").arg(pin));
        box->setToolTip(tr("Checked: pin %1 is high (input %2)").arg(pin).arg(p.input));
        // `clicked` comes from the user and not from `setChecked`, so a refresh never writes back
        // to the port.
        connect(box, &QCheckBox::clicked, this, [this, pin](bool high) { pinClicked(pin, high); });
        pins_[i] = box;
        pinRow->addWidget(box);
    }
    pinRow->addStretch();
    grid->addLayout(pinRow, 1, 1);

    grid->addWidget(new QLabel(tr("Data lines:"), this), 2, 0);
    auto* lampRow = new QHBoxLayout;
    for (int k = 0; k < 8; ++k) {
        auto* name = new QLabel(QStringLiteral("D%1").arg(k), this);
        auto* lamp = new Lamp(this);
        lamp->setObjectName(QStringLiteral("dataLine%1").arg(k));
        lamp->setFixedSize(12, 12);
        // Data lines sit on consecutive connector pins from 2: D0 is pin 2, D7 is pin 9.
        lamp->setToolTip(tr("D%1 (connector pin %2)").arg(k).arg(k + 2));
        lamps_[static_cast<std::size_t>(k)] = lamp;
        lampRow->addWidget(name);
        lampRow->addWidget(lamp);
    }
    lampRow->addStretch();
    grid->addLayout(lampRow, 2, 1);

    connect(timer_, &QTimer::timeout, this, &SimulatedPortPanel::refresh);
    timer_->start(kRefreshMs);
    // Fills the panel now rather than at the first timer tick.
    refresh();
}

void SimulatedPortPanel::pinClicked(int pin, bool high)
{
    if (SimulatedPort* sim = port_.selectedSimulatedPort())
        sim->setPinLevel(pin, high);
    // The box has already toggled itself; reading back shows the level the port really has, also
    // when no simulated port took the click.
    refresh();
}

void SimulatedPortPanel::refresh()
{
    // Looked up on each refresh and not kept, since the selected port can change between two
    // ticks.
    SimulatedPort* sim = port_.selectedSimulatedPort();
    const QString caption = sim ? tr("Simulated port %1").arg(sim->base())
                                : tr("Simulated port: not in use (%1)").arg(port_.statusLine());
    if (caption_->text() != caption)
        caption_->setText(caption);

    // Without a simulated port the widgets show fixed values: all pins low and all data lines off.
    const std::uint8_t status = sim ? sim->in(StatusRegister) : StatusAllPinsLow;
    const std::uint8_t data = sim ? sim->in(DataRegister) : 0;
    for (std::size_t i = 0; i < InputPins.size(); ++i) {
        QCheckBox* box = pins_[i];
        const bool high = pinLevel(status, InputPins[i]);
        if (box->isChecked() != high) {
            // Keeps the box from signalling a change that came from the port.
            const QSignalBlocker block(box);
            box->setChecked(high);
        }
        if (box->isEnabled() != (sim != nullptr))
            box->setEnabled(sim != nullptr);
    }
    // Bit k drives lamp Dk: data 0x05 lights D0 and D2.
    for (int k = 0; k < 8; ++k)
        lamps_[static_cast<std::size_t>(k)]->setOn((data >> k) & 1u);
}

} // namespace zendrell::ui
