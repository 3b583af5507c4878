#pragma once

#include "host/clock.h"
#include "engine/controller.h"
#include "platform/sound/canberra_sound.h"
#include "platform/port/linux_parport_system.h"
#include "platform/port/linux_port.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_service.h"

#include <functional>

namespace zendrell {

// The services of a controller on this machine, built once for the window and
// for the headless runner alike: the system clock, the Linux port (parallel
// ports, the simulated port), the Qt event pump and interval timers, and
// libcanberra sound. Only the boxes differ between the two, so they are
// handed in. Needs a Qt application object.
class HostServices {
public:
    HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    Services services(Dialogs& dialogs);
    LinuxPort& port() { return port_; }
    CanberraSound& sound() { return sound_; }
    TimerService& timers() { return timers_; }

    // A port that starts failing, or works again, writes its notice into the
    // controller's event log; `showStatus` gets the port's status after every
    // selection and whenever the port starts or stops failing.
    void followPort(Controller& controller, std::function<void(const PortStatus&)> showStatus);
    // Sounds that cannot be played (no sound device, a file that is no wave
    // file) write one notice into the controller's event log per spell.
    void followSound(Controller& controller);

private:
    SystemClock clock_;
    LinuxParportSystem parports_;
    QtTimerService timers_; // before the port, whose watch timer it makes
    LinuxPort port_;
    QtEventPump pump_;
    CanberraSound sound_;
};

} // namespace zendrell
