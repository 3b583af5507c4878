// zendrell-run: runs a code file without a window, on the same core and port
// backends as the window.
#include "headless_runner.h"
#include "runner_arguments.h"
#include "app/services/host_services.h"
#include "runner_messages.h"
#include "statistics_signal.h"
#include "stop_signals.h"
#include "terminal_text.h"
#include "cli/command_line.h"
#include "engine/trace_points.h"
#include "platform/net/modbus_server.h"
#include "platform/net/mqtt_client.h"
#include "trace/trace_file.h"

#include <QCoreApplication>
#include <QTimer>

using namespace zendrell;

namespace {

void installStopSignalsEarly(int, char**, char**)
{
    installStopSignals();
    installStatisticsSignal();
}

} // namespace

// First of all, before main and before any library sets itself up: a signal
// must end the runner cleanly whatever it is doing next (the dynamic loader's
// own work is all that comes before).
[[gnu::used, gnu::section(".preinit_array")]] static void (*earlyStopSignals)(int, char**, char**) =
    installStopSignalsEarly;

int main(int argc, char** argv)
{
    installStopSignals();
    installStatisticsSignal();

    // The arguments as the system gives them (a file name need not be UTF-8).
    QByteArrayList args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    QString error;
    const auto options = parseRunnerArguments(args, &error);
    if (!options) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell-run", error);
        return BadArgumentsExitStatus;
    }
    if (options->action != RunnerOptions::Action::Run) {
        QTextStream(stdout) << (options->action == RunnerOptions::Action::Help ? runnerHelpText()
                                                                               : versionText(u"zendrell-run"));
        return 0;
    }

    // The broker's password: from a file only its owner reads, or the
    // environment, never the command line.
    RunnerOptions runOptions = *options;
    if (runOptions.mqtt.enabled()
        && !loadMqttPassword(runOptions.mqtt, [](const char* name) { return qgetenv(name); }, error)) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell-run", error);
        return BadArgumentsExitStatus;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zendrell"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    HostServices host;
    // Standard error, with the journal's priorities under systemd.
    StreamDialogs dialogs(err, standardErrorIsJournal());
    RunnerMessages& messages = dialogs.messages();
    Session session(host.services(dialogs));
    Controller& controller = session.controller();
    StreamLogView view(controller, out, messages);
    controller.setView(&view);

    // The MQTT client, made before the port is followed so that it is told
    // the port's status; it connects once the run starts.
    std::unique_ptr<MqttClient> mqtt;
    if (runOptions.mqtt.enabled()) {
        MqttClient::Hooks mqttHooks;
        mqttHooks.status = [&messages](const QString& line, bool problem, bool repeated) {
            if (!repeated)
                messages.write(problem ? MessagePriority::Warning : MessagePriority::Info, line);
        };
        mqttHooks.log = [&messages](const QString& line) { messages.warning(line); };
        mqtt = std::make_unique<MqttClient>(controller, runOptions.mqtt, std::move(mqttHooks));
    }

    // The port in use, and why, once per change.
    QString lastStatus;
    host.followPort(controller, [&](const PortStatus& status) {
        const QString line = statusLine(status);
        if (line != lastStatus)
            messages.write(host.port().status().failing ? MessagePriority::Error : MessagePriority::Info, line);
        lastStatus = line;
        if (mqtt)
            mqtt->setPortText(line);
    });

    host.followSound(controller);

    // Once the run has started, SIGINT, SIGTERM and SIGHUP perform the stop
    // procedure; the run then ends and the runner exits 0. A sound played to
    // its end (output 91) stops at once, so that the stop comes without
    // waiting for the sound.
    host.sound().giveUpWaiting = stopSignalPending;
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, [&] {
        if (takeStopSignal())
            controller.stop();
        if (takeStatisticsRequest())
            messages.info(scanStatisticsLine(controller.scanMeter().statistics(), controller.cyclePeriodNs()));
    });
    signalWatch.start(20);

    // Modbus/TCP clients are served once the controller is set up; a server
    // that cannot listen says why, and the controller runs without it.
    std::unique_ptr<ModbusServer> modbus;
    if (options->modbus.endpoint)
        modbus = std::make_unique<ModbusServer>(controller, host.timers(), options->modbus);

    // The trace file is made before anything runs, so that a name that
    // cannot be used ends the runner before the port is touched; its signals
    // are known once the code is.
    std::unique_ptr<TraceRecorder> trace;
    std::unique_ptr<TraceFile> traceFile;
    if (options->trace.path) {
        trace = std::make_unique<TraceRecorder>(session.controller().services().clock, TraceRecorder::DefaultCapacity);
        TraceFileOptions fileOptions;
        fileOptions.path = *options->trace.path;
        fileOptions.overwrite = options->trace.overwrite;
        fileOptions.maxBytes = qint64{options->trace.maxMiB} * 1024 * 1024;
        traceFile = std::make_unique<TraceFile>(*trace, host.timers(), fileOptions);
        traceFile->onNotice = [&](const QString& text) { messages.warning(QStringLiteral("zendrell-run: ") + text); };
        QString error;
        if (!traceFile->create(&error)) {
            messages.error(QStringLiteral("zendrell-run: ") + error);
            return 1;
        }
    }

    RunHooks hooks;
    hooks.filesKnown = [&](const RunFiles& files) { messages.info(runFilesLine(files)); };
    hooks.runStarting = [&] {
        stopSignalsStopTheRun();
        if (traceFile) {
            controller.setTrace(trace.get());
            traceFile->begin(namedTraceSignals(session.fields(), defaultTraceSignals(session.fields().code.text())));
        }
        if (modbus) {
            const bool listening = modbus->listen();
            messages.write(listening ? MessagePriority::Info : MessagePriority::Error, modbus->statusLine());
        }
        if (mqtt)
            mqtt->start();
    };
    const int status = runHeadless(session, dialogs, runOptions, hooks);
    if (traceFile) {
        traceFile->close();
        controller.setTrace(nullptr);
    }
    return status;
}
