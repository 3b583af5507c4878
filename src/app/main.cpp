// The Zendrell window: builds the host services, the controller and the
// window, runs the start-up sequence and the event loop.
#include "host_services.h"
#include "window/session.h"
#include "ui/main_window.h"
#include "files/settings_place.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_file_dialogs.h"
#include "ui/simulated_port_panel.h"

#include <QApplication>

using namespace zendrell;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The caption of the boxes the system raises itself.
    QApplication::setApplicationName(QStringLiteral("Zendrell"));

    HostServices host;
    ui::QtDialogs dialogs;
    Session session(host.services(dialogs));
    Controller& controller = session.controller();

    // The settings file beside the executable, or in the user's
    // configuration folder where the executable's folder is not writable.
    ui::QtFileDialogs fileDialogs;
    session.files().setFileDialogs(&fileDialogs);
    session.files().setPlaces(filePlacesFor(QCoreApplication::applicationFilePath(), systemUserFolders()));

    ui::MainWindow window(session);
    dialogs.setMainWindow(&window);
    fileDialogs.setMainWindow(&window);

    // The port in use, and why, in the window's status line; a port that
    // starts failing, and sounds that cannot be played, say so in the event
    // log.
    host.followPort(controller, [&](const QString& line) { window.setPortStatus(line); });
    host.followSound(controller);
    window.setPortStatus(host.port().statusLine());
    // The simulated port's input switches and data lines, under the lamps.
    window.setSimulatedPortPanel(new ui::SimulatedPortPanel(host.port()));

    window.startUp();
    window.show();
    return app.exec();
}
