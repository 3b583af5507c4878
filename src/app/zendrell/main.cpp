// The Zendrell window: builds the host services, the controller and the
// window, runs the start-up sequence and the event loop.
#include "app/services/host_services.h"
#include "session/session.h"
#include "ui/main_window.h"
#include "files/settings_place.h"
#include "ui/dialogs/qt_dialogs.h"
#include "ui/dialogs/qt_file_dialogs.h"
#include "app/zendrell/simulated_port_panel.h"
#include "ui/widgets/app_icon.h"
#include "cli/command_line.h"
#include "platform/net/modbus_server.h"
#include "platform/net/mqtt_client.h"
#include "window_arguments.h"
#include "display_opening.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

using namespace zendrell;

int main(int argc, char* argv[])
{
    // --help and --version before the application object, which needs a
    // display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto options = parseWindowArguments(args, &error);
    if (!options) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell", error);
        return BadArgumentsExitStatus;
    }
    if (options->action != WindowOptions::Action::Open) {
        QTextStream(stdout) << (options->action == WindowOptions::Action::Help ? windowHelpText()
                                                                               : versionText(u"zendrell"));
        return 0;
    }

    // Qt aborts when it cannot open a display; the user gets one line and
    // exit status 1 instead. Its own words on the platform are kept until the
    // display is open, and shown only then.
    // The broker's password: from a file only its owner reads, or the
    // environment, never the command line.
    MqttOptions mqttOptions = options->mqtt;
    if (mqttOptions.enabled()
        && !loadMqttPassword(mqttOptions, [](const char* name) { return qgetenv(name); }, error)) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell", error);
        return BadArgumentsExitStatus;
    }

    DisplayOpening displayOpening;
    QApplication app(argc, argv);
    displayOpening.opened();
    // The caption of the boxes the system raises itself.
    QApplication::setApplicationName(QStringLiteral("Zendrell"));
    // The desktop entry and the icon: the window's icon drawn from the same
    // picture as the installed one.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZENDRELL_APP_ID));
    QApplication::setWindowIcon(ui::applicationIcon());

    // A program named on the command line is loaded in place of the one
    // last saved; --run presses Run once the window shows (for a panel PC
    // that starts its program at boot, and for zendrell-response --window).
    StartUpOptions startUpOptions;
    if (!options->programFile.isEmpty())
        startUpOptions.programFile = QFileInfo(options->programFile).absoluteFilePath();

    HostServices host;
    ui::QtDialogs dialogs;
    Session session(host.services(dialogs));
    Controller& controller = session.controller();
    controller.setCyclePeriodNs(options->cycleNs);

    // The settings file beside the executable, or in the user's
    // configuration folder where the executable's folder is not writable or
    // is where the package installs programs.
    ui::QtFileDialogs fileDialogs;
    session.files().setFileDialogs(&fileDialogs);
    session.files().setPlaces(filePlacesFor(QCoreApplication::applicationFilePath(),
                                           systemUserFolders(QStringLiteral(ZENDRELL_INSTALLED_PROGRAMS_FOLDER))));

    ui::MainWindow window(session);
    dialogs.setMainWindow(&window);
    fileDialogs.setMainWindow(&window);

    // The port in use, and why, in the window's status line; a port that
    // starts failing, and sounds that cannot be played, say so in the event
    // log.
    // The MQTT client: its status in the status line and on standard error,
    // the messages it ignores in the event log. It connects once the
    // controller is set up; made after the window and the session, it goes
    // before them.
    std::unique_ptr<MqttClient> mqtt;
    if (mqttOptions.enabled()) {
        MqttClient::Hooks mqttHooks;
        mqttHooks.status = [&window](const QString& line, bool, bool repeated) {
            window.setMqttStatus(line);
            if (!repeated)
                QTextStream(stderr) << line << '\n';
        };
        mqttHooks.log = [&controller](const QString& line) { controller.writeNotice(line); };
        mqtt = std::make_unique<MqttClient>(controller, mqttOptions, std::move(mqttHooks));
    }
    host.followPort(controller, [&](const PortStatus& status) {
        window.setPortStatus(status);
        if (mqtt)
            mqtt->setPortText(statusLine(status));
    });
    host.followSound(controller);
    window.setPortStatus(host.port().status());
    if (mqtt)
        mqtt->setPortText(statusLine(host.port().status()));
    // The simulated port's input switches and data lines, under the lamps.
    window.setSimulatedPortPanel(new ui::SimulatedPortPanel(host.port()));
    // The trace records from the start, so that what happened before the
    // Trace window was opened is there to see.
    TraceRecorder trace(session.controller().services().clock, TraceRecorder::DefaultCapacity);
    session.controller().setTrace(&trace);
    window.setTrace(&trace);

    const bool started = window.startUp(startUpOptions);

    // Modbus/TCP clients are served once the controller is set up; a server
    // that cannot listen says why, and the window runs without it. Made after
    // the window and the session, it goes before them.
    std::unique_ptr<ModbusServer> modbus;
    if (options->modbus.endpoint) {
        modbus = std::make_unique<ModbusServer>(controller, host.timers(), options->modbus);
        modbus->listen();
        window.setModbusStatus(modbus->statusLine());
    }

    if (mqtt) {
        window.setMqttStatus(QStringLiteral("MQTT: connecting to %1").arg(mqttOptions.brokerText()));
        mqtt->start();
    }

    window.show();
    if (options->runAtStart && started)
        QTimer::singleShot(0, &window, [&controller] { controller.run(); });
    const int status = app.exec();
    session.controller().setTrace(nullptr);
    return status;
}
