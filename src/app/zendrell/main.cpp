// The Zendrell window: builds the host services, the controller and the
// window, runs the start-up sequence and the event loop.
#include "app/services/host_services.h"
#include "app/services/optional_services.h"
#include "session/session.h"
#include "ui/main_window.h"
#include "files/settings_place.h"
#include "ui/dialogs/qt_dialogs.h"
#include "ui/dialogs/qt_file_dialogs.h"
#include "app/zendrell/simulated_port_panel.h"
#include "ui/widgets/app_icon.h"
#include "cli/command_line.h"
#include "cli/service_secrets.h"
#include "platform/port/port_map_file.h"
#include "window_arguments.h"
#include "display_opening.h"
#include "cli/standard_streams.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

using namespace zendrell;

namespace {

// The command line, read before the application object, which needs a
// display; and the broker's password: from a file only its owner reads, or
// the environment, never the command line. Nothing when the window is not to
// open (help, version, bad arguments), with the exit status.
std::optional<WindowOptions> readCommandLine(int argc, char** argv, int& exitStatus)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString error;
    auto options = parseWindowArguments(args, &error);
    if (options && options->action != WindowOptions::Action::Open) {
        QTextStream(stdout) << (options->action == WindowOptions::Action::Help ? windowHelpText()
                                                                               : versionText(u"zendrell"));
        exitStatus = 0;
        return std::nullopt;
    }
    if (options && !loadServiceSecrets(options->mqtt, options->web, error))
        options.reset();
    if (!options) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell", error);
        exitStatus = BadArgumentsExitStatus;
    }
    return options;
}

// The caption of the boxes the system raises itself; the desktop entry and
// the icon: the window's icon drawn from the same picture as the installed one.
void nameTheApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zendrell"));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENDRELL_APP_ID));
    QApplication::setWindowIcon(ui::applicationIcon());
}

// The settings file beside the executable, or in the user's configuration
// folder where the executable's folder is not writable or is where the
// package installs programs.
void placeTheFiles(Session& session, ui::QtFileDialogs& fileDialogs)
{
    session.files().setFileDialogs(&fileDialogs);
    // A settings file other users could change is neither read nor written:
    // said once, on standard error.
    const FilePlaces places = filePlacesFor(QCoreApplication::applicationFilePath(),
                                            systemUserFolders(QStringLiteral(ZENDRELL_INSTALLED_PROGRAMS_FOLDER)));
    if (!places.settingsNotice.isEmpty())
        QTextStream(stderr) << "zendrell: " << places.settingsNotice << Qt::endl;
    session.files().setPlaces(places);
}

// The port in use, and why, in the window's status line (a port that starts
// failing, and sounds that cannot be played, say so in the event log); the
// MQTT client's status in the status line and on standard error, the
// messages it ignores in the event log; the trace in the Trace window.
void showServices(OptionalServices& services, ui::MainWindow& window, Controller& controller)
{
    services.portStatus.add([&window](const PortStatus& status) { window.setPortStatus(status); });
    services.mqttStatus.add([&window](const QString& line, bool, bool repeated) {
        window.setMqttStatus(line);
        if (!repeated)
            QTextStream(stderr) << line << '\n';
    });
    services.mqttLog.add([&controller](const QString& line) { controller.writeNotice(line); });
    services.tellPortStatus();
    window.setTrace(services.trace());
}

// Once the controller is set up: Modbus/TCP clients are served (a server that
// cannot listen says why, and the window runs without it), and the MQTT
// client connects.
void startServices(OptionalServices& services, ui::MainWindow& window, Controller& controller, const MqttOptions& mqtt)
{
    if (services.hasModbus()) {
        services.listenModbus();
        window.setModbusStatus(services.modbusStatusLine());
    }
    // The web monitor likewise; where it listens goes to the event log.
    if (services.hasWeb()) {
        services.listenWeb();
        controller.writeNotice(services.webStatusLine());
    }
    if (services.hasMqtt()) {
        window.setMqttStatus(QStringLiteral("MQTT: connecting to %1").arg(mqtt.brokerText()));
        services.startMqtt();
    }
}

} // namespace

// First of all, before any library sets itself up: closed standard streams
// are /dev/null, so that no file opened later takes their numbers.
[[gnu::used, gnu::section(".preinit_array")]] static void (*earlyStandardStreams)(int, char**, char**) =
    [](int, char**, char**) { zendrell::openClosedStandardStreams(); };

int main(int argc, char* argv[])
{
    int exitStatus = 0;
    const std::optional<WindowOptions> options = readCommandLine(argc, argv, exitStatus);
    if (!options)
        return exitStatus;

    // The machine's port map: a file named by --port-map must be read.
    PortMapLoad portMap = loadPortMap(options->portMap, portMapPlaces(systemUserFolders().configFolder));
    if (portMap.failed && options->portMap) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell", portMap.errors.join(u' '));
        return BadArgumentsExitStatus;
    }

    // Qt aborts when it cannot open a display; the user gets one line and
    // exit status 1 instead. Its own words on the platform are kept until the
    // display is open, and shown only then.
    DisplayOpening displayOpening;
    QApplication app(argc, argv);
    displayOpening.opened();
    nameTheApplication();

    // A program named on the command line is loaded in place of the one
    // last saved; --run presses Run once the window shows (for a panel PC
    // that starts its program at boot, and for zendrell-response --window).
    StartUpOptions startUpOptions;
    if (!options->programFile.isEmpty())
        startUpOptions.programFile = QFileInfo(options->programFile).absoluteFilePath();

    HostServices host;
    host.usePortMap(std::move(portMap.map));
    ui::QtDialogs dialogs;
    Session session(host.services(dialogs));
    Controller& controller = session.controller();
    controller.setCyclePeriodNs(options->cycleNs);
    ui::QtFileDialogs fileDialogs;
    placeTheFiles(session, fileDialogs);
    ui::MainWindow window(session);
    dialogs.setMainWindow(&window);
    fileDialogs.setMainWindow(&window);

    // The trace records from the start, so that what happened before the
    // Trace window was opened is there to see. Made after the window and the
    // session, the services go before them.
    OptionalServiceOptions serviceOptions;
    serviceOptions.mqtt = options->mqtt;
    serviceOptions.modbus = options->modbus;
    serviceOptions.web = options->web;
    serviceOptions.traceFromStart = true;
    OptionalServices services(host, session, serviceOptions);
    showServices(services, window, controller);
    // The simulated port's input switches and data lines, under the lamps.
    window.setSimulatedPortPanel(new ui::SimulatedPortPanel(host.port()));

    const bool started = window.startUp(startUpOptions);
    startServices(services, window, controller, options->mqtt);
    window.show();
    // What was wrong with the port map, once shown (showing blanks the log).
    for (const QString& line : portMap.errors) {
        QTextStream(stderr) << line << '\n';
        controller.writeNotice(line);
    }
    if (options->runAtStart && started)
        QTimer::singleShot(0, &window, [&controller] { controller.run(); });
    return app.exec();
}
