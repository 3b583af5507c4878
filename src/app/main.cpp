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
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace zendrell;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The caption of the boxes the system raises itself.
    QApplication::setApplicationName(QStringLiteral("Zendrell"));

    // zendrell [--run] [PROGRAM.prg]: a controller program file to load in
    // place of the one last saved, and Run pressed once the window shows
    // (for a panel PC that starts its program at boot, and for
    // zendrell-response --window).
    StartUpOptions startUpOptions;
    bool runAtStart = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& a : args) {
        if (a == QLatin1String("--run")) {
            runAtStart = true;
        } else if (!a.startsWith(u'-') && startUpOptions.programFile.isEmpty()) {
            startUpOptions.programFile = QFileInfo(a).absoluteFilePath();
        } else {
            std::fprintf(stderr, "usage: zendrell [--run] [PROGRAM.prg]\n");
            return 2;
        }
    }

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

    const bool started = window.startUp(startUpOptions);
    window.show();
    if (runAtStart && started)
        QTimer::singleShot(0, &window, [&controller] { controller.run(); });
    return app.exec();
}
