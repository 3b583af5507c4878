/*
 * Joins the machine's clock, port, timers, event pump and sound into the services of a controller,
 * and passes trouble with the port or the sound on to its event log.
 */
#include "host_services.h"

namespace zendrell {

HostServices::HostServices() : port_(clock_, parports_) { port_.watchPorts(timers_); }

Services HostServices::services(Dialogs& dialogs)
{
    return Services{port_, clock_, pump_, timers_, sound_, dialogs};
}

void HostServices::followPort(Controller& controller, std::function<void(const PortStatus&)> showStatus)
{
    port_.onStatusChanged = [this, showStatus = std::move(showStatus)](const PortStatus&) {
        showStatus(port_.status());
    };
    // The controller is held by reference, so it must outlive these callbacks.
    port_.onFault = [&controller](const QString& line) { controller.writeNotice(line); };
    port_.onRecovered = [&controller](const QString& line) { controller.writeNotice(line); };
}

void HostServices::followSound(Controller& controller)
{
    sound_.onTrouble = [&controller](const QString& line) { controller.writeNotice(line); };
}

} // namespace zendrell
