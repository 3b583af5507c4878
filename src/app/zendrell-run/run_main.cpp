// zendrell-run: runs a code file without a window, on the same core and port
// backends as the window.
#include "backlogged_output.h"
#include "headless_runner.h"
#include "runner_arguments.h"
#include "app/services/host_services.h"
#include "app/services/optional_services.h"
#include "runner_messages.h"
#include "statistics_signal.h"
#include "stop_signals.h"
#include "terminal_text.h"
#include "cli/command_line.h"
#include "cli/service_secrets.h"
#include "cli/standard_streams.h"
#include "files/settings_place.h"
#include "platform/port/port_map_file.h"
#include "platform/scheduling/realtime_scheduling.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <array>
#include <unistd.h>

using namespace zendrell;

namespace {

void installStopSignalsEarly(int, char**, char**)
{
    // Closed standard streams become /dev/null before any file is opened,
    // which would take their numbers (the trace file, the port's lock).
    openClosedStandardStreams();
    installStopSignals();
    installStatisticsSignal();
}

// The command line, and the broker's password: from a file only its owner
// reads, or the environment, never the command line. Nothing when the runner
// is done (help, version, bad arguments), with its exit status.
std::optional<RunnerOptions> readCommandLine(int argc, char** argv, int& exitStatus)
{
    // The arguments as the system gives them (a file name need not be UTF-8).
    QByteArrayList args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    QString error;
    auto options = parseRunnerArguments(args, &error);
    if (options && options->action != RunnerOptions::Action::Run) {
        QTextStream(stdout) << (options->action == RunnerOptions::Action::Help ? runnerHelpText()
                                                                               : versionText(u"zendrell-run"));
        exitStatus = 0;
        return std::nullopt;
    }
    if (options && !loadServiceSecrets(options->mqtt, options->web, error))
        options.reset();
    if (!options) {
        QTextStream(stderr) << argumentErrorLine(u"zendrell-run", error);
        exitStatus = BadArgumentsExitStatus;
    }
    return options;
}

OptionalServiceOptions serviceOptions(const RunnerOptions& options)
{
    OptionalServiceOptions services;
    services.mqtt = options.mqtt;
    services.modbus = options.modbus;
    services.web = options.web;
    if (options.trace.path) {
        TraceFileOptions file;
        file.path = *options.trace.path;
        file.overwrite = options.trace.overwrite;
        file.maxBytes = qint64{options.trace.maxMiB} * 1024 * 1024;
        services.traceFile = file;
    }
    return services;
}

// What the runner says of its services on standard error: the port in use
// and why, once per change; the MQTT client's status and its log lines; the
// trace file's notices.
void tellServices(OptionalServices& services, HostServices& host, RunnerMessages& messages)
{
    services.portStatus.add([&messages, &host, last = QString()](const PortStatus& status) mutable {
        const QString line = statusLine(status);
        if (line != last)
            messages.write(host.port().status().failing ? MessagePriority::Error : MessagePriority::Info, line);
        last = line;
    });
    services.mqttStatus.add([&messages](const QString& line, bool problem, bool repeated) {
        if (!repeated)
            messages.write(problem ? MessagePriority::Warning : MessagePriority::Info, line);
    });
    services.mqttLog.add([&messages](const QString& line) { messages.warning(line); });
    if (TraceFile* file = services.traceFile())
        file->onNotice = [&messages](const QString& text) { messages.warning(QStringLiteral("zendrell-run: ") + text); };
}

// Once the run has started, SIGINT, SIGTERM and SIGHUP perform the stop
// procedure; the run then ends and the runner exits 0. SIGUSR1 asks for the
// scan statistics.
void watchSignals(QTimer& watch, Controller& controller, RunnerMessages& messages)
{
    QObject::connect(&watch, &QTimer::timeout, [&controller, &messages] {
        if (takeStopSignal())
            controller.stop();
        if (takeStatisticsRequest())
            messages.info(scanStatisticsLine(controller.scanMeter().statistics(), controller.cyclePeriodNs()));
    });
    watch.start(20);
}

// At the run's start: the signals stop the run, the trace records, Modbus/TCP
// clients are served (a server that cannot listen says why, and the
// controller runs without it) and the MQTT client connects.
RunHooks runHooks(OptionalServices& services, RunnerMessages& messages, std::array<BackloggedOutput*, 2> streams,
                  const RealtimeOptions& realtime)
{
    RunHooks hooks;
    hooks.filesKnown = [&messages](const RunFiles& files) { messages.info(runFilesLine(files)); };
    hooks.runStarting = [&services, &messages, streams, &realtime] {
        stopSignalsStopTheRun();
        // From now on a stalled reader costs lines, never the scan.
        for (BackloggedOutput* stream : streams)
            stream->startBacklog();
        services.startTrace();
        if (services.hasModbus()) {
            const bool listening = services.listenModbus();
            messages.write(listening ? MessagePriority::Info : MessagePriority::Error, services.modbusStatusLine());
        }
        if (services.hasWeb()) {
            const bool listening = services.listenWeb();
            messages.write(listening ? MessagePriority::Info : MessagePriority::Error, services.webStatusLine());
        }
        services.startMqtt();
        // Last, once everything the run needs is made: the memory locked now
        // is what the scans use.
        if (realtime.enabled || realtime.cpu) {
            const RealtimeOutcome outcome = enterRealtime(realtime);
            if (!outcome.summary.isEmpty())
                messages.info(QStringLiteral("zendrell-run: ") + outcome.summary);
            for (const QString& refused : outcome.refusals)
                messages.warning(QStringLiteral("zendrell-run: ") + refused);
        }
    };
    return hooks;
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
    int exitStatus = 0;
    const std::optional<RunnerOptions> options = readCommandLine(argc, argv, exitStatus);
    if (!options)
        return exitStatus;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zendrell"));
    // The scan never waits on standard output or error: a reader that stops
    // reading loses lines, and is told how many once it reads again.
    const bool journal = standardErrorIsJournal();
    const QByteArray warning = journal ? QByteArray("<4>") : QByteArray();
    BackloggedOutput errorStream(STDERR_FILENO);
    BackloggedOutput outputStream(STDOUT_FILENO);
    errorStream.setOnDropped([&errorStream, warning](std::uint64_t lines) {
        errorStream.put(warning + droppedLinesNote(lines, "standard error").toUtf8() + '\n');
    });
    outputStream.setOnDropped([&errorStream, warning](std::uint64_t lines) {
        errorStream.put(warning + droppedLinesNote(lines, "the event log on standard output").toUtf8() + '\n');
    });
    QTextStream out(&outputStream);
    QTextStream err(&errorStream);

    // The machine's port map: a file named by --port-map must be read.
    PortMapLoad portMap = loadPortMap(options->portMap, portMapPlaces(systemUserFolders().configFolder));
    if (portMap.failed && options->portMap) {
        err << argumentErrorLine(u"zendrell-run", portMap.errors.join(u' '));
        return BadArgumentsExitStatus;
    }

    HostServices host;
    host.usePortMap(std::move(portMap.map));
    // Standard error, with the journal's priorities under systemd.
    StreamDialogs dialogs(err, journal);
    RunnerMessages& messages = dialogs.messages();
    for (const QString& line : portMap.errors)
        messages.warning(line);
    Session session(host.services(dialogs));
    Controller& controller = session.controller();
    StreamLogView view(controller, out, messages);
    controller.setView(&view);

    OptionalServices services(host, session, serviceOptions(*options));
    tellServices(services, host, messages);
    // A sound played to its end (output 91) stops at once, so that the stop
    // comes without waiting for the sound.
    host.sound().giveUpWaiting = stopSignalPending;
    QTimer signalWatch;
    watchSignals(signalWatch, controller, messages);

    QString error;
    bool made = false;
    {
        // A signal before the header is written removes the file made new:
        // an empty one would refuse the next run.
        const StopSignalsHeld held;
        made = services.createTraceFile(&error);
        if (made && options->trace.path && !options->trace.overwrite)
            removeAtEarlyStop(QFile::encodeName(*options->trace.path));
    }
    if (!made) {
        messages.error(QStringLiteral("zendrell-run: ") + error);
        return 1;
    }
    const int status = runHeadless(session, dialogs, *options, runHooks(services, messages, {&outputStream, &errorStream}, options->realtime));
    removeAtEarlyStop({});
    return status;
}
