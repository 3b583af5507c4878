/*
 * Wires a real session and main window to a simulated port, a manual clock and recorded dialogs.
 * Each pump yield fires due timers, then runs the caller's hook, then checks the yield limit,
 * while port status changes are passed on to the window with a fixed device path.
 */
#include "window_on_fakes.h"

#include "files/settings_place.h"
#include "host/port_status.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <unistd.h>

namespace zendrell::screenshots {

namespace {

SimulatedPortPlace placeIn(const QTemporaryDir& temp)
{
    return SimulatedPortPlace{temp.filePath(QStringLiteral("zendrell")), geteuid()};
}

} // namespace

WindowOnFakes::WindowOnFakes(const QDateTime& start)
    : clock(start),
      timers(clock),
      port(clock, parports, placeIn(temp)),
      session(Services{port, clock, pump, timers, sound, dialogs}),
      window(session),
      portPanel(new ui::SimulatedPortPanel(port))
{
    pump.onYield = [this](long n) {
        timers.fireDue();
        if (onYield)
            onYield(n);
        // Either loop may be the one running, so both are asked to end; a stop already requested
        // is not repeated.
        if (n > yieldLimit) {
            session.tester().requestPollStop();
            if (!session.controller().state().stopRequested)
                session.controller().stop();
        }
    };
    session.files().setFileDialogs(&fileDialogs);
    session.files().setPlaces(FilePlaces{tempPath(QStringLiteral("zendrell.ini")), temp.path()});
    port.onStatusChanged = [this](const PortStatus&) { showPortStatus(); };
    window.setSimulatedPortPanel(portPanel);
    session.controller().setTrace(&trace);
    window.setTrace(&trace);
    window.startUp();
    // The callback was attached after the port was built, so the current status is pushed once by
    // hand.
    showPortStatus();
}

WindowOnFakes::~WindowOnFakes()
{
    // The port is declared before the window and so outlives it; a late status change must not
    // reach a destroyed window.
    port.onStatusChanged = nullptr;
    session.controller().setTrace(nullptr);
}

void WindowOnFakes::showPortStatus()
{
    // The register file lies in a temporary folder whose name changes from
    // run to run; the pictures show the usual place for the first user.
    PortStatus shown = port.status();
    if (shown.backend == PortStatus::Backend::Simulated)
        shown.device = QStringLiteral("/run/user/1000/zendrell/port-%1").arg(shown.address);
    window.setPortStatus(shown);
}

void WindowOnFakes::settle()
{
    for (int i = 0; i < 3; ++i) {
        window.flushView();
        QCoreApplication::sendPostedEvents();
    }
    portPanel->refresh();
}

void WindowOnFakes::setPin(int pin, bool high)
{
    auto* box = portPanel->findChild<QCheckBox*>(QStringLiteral("pin%1").arg(pin));
    // A click toggles, so asking for the level already set does nothing.
    if (box && box->isChecked() != high)
        box->click();
}

QString WindowOnFakes::tempPath(const QString& name) const
{
    return temp.filePath(name);
}

} // namespace zendrell::screenshots
