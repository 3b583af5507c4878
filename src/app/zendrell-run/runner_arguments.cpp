#include "runner_arguments.h"

#include "cli/command_line.h"
#include "cli/cycle_option.h"
#include "cli/option_group.h"
#include "cli/port_map_option.h"
#include "cli/port_name.h"
#include "cli/realtime_options.h"

#include <QFile>

namespace zendrell {

namespace {

// zendrell-run's options, in the order they are tried and shown.
std::vector<OptionGroup> runnerOptionGroups(RunnerOptions& options)
{
    return {portOption(
                [&options](const PortChoice& port, QString&) {
                    options.portName = port.name;
                    options.portGiven = true;
                    return Take::Taken;
                },
                QStringLiteral("      --port PORT  the port to use: LPT1 (888), LPT2 (632) or an address\n"
                               "                   (decimal, or hexadecimal after $, x or 0x); for a\n"
                               "                   program file, in place of the port it names\n")),
            portMapOption(options.portMap), cycleOption(options.cycleNs),
            realtimeOptions(options.realtime, options.cycleNs), modbusOptions(options.modbus),
            mqttOptions(options.mqtt), traceOptions(options.trace), webOptions(options.web)};
}

} // namespace

std::optional<RunnerOptions> parseRunnerArguments(const QByteArrayList& args, QString* error)
{
    // Options are read as text; the code file's name stays as given.
    QStringList texts;
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);

    RunnerOptions options;
    bool haveFile = false;
    Operands codeFile;
    codeFile.dashDashEndsOptions = true;
    codeFile.take = [&](qsizetype i, QString& problem) {
        if (haveFile) {
            problem = QStringLiteral("only one code file can be run, got '%1' too").arg(texts[i]);
            return Take::Refused;
        }
        options.codeFile = args[i];
        haveFile = true;
        return Take::Taken;
    };
    codeFile.complete = [&](QString& problem) {
        if (!haveFile)
            problem = QStringLiteral("no code file given");
        return haveFile;
    };
    switch (readArguments(texts, runnerOptionGroups(options), codeFile, *error)) {
    case Reading::Refused:
        return std::nullopt;
    case Reading::Help:
        options.action = RunnerOptions::Action::Help;
        break;
    case Reading::Version:
        options.action = RunnerOptions::Action::Version;
        break;
    case Reading::Done:
        break;
    }
    return options;
}

QString runnerHelpText()
{
    RunnerOptions shown;
    return QStringLiteral(
        "Usage: zendrell-run [--port PORT] [--port-map FILE] [--cycle MS [--realtime[=PRIORITY]]]\n"
        "                    [--cpu N] [--modbus [ADDRESS:]PORT] [--mqtt [USER@]HOST[:PORT]]\n"
        "                    [--trace FILE.vcd] [--http [ADDRESS:]PORT] CODE_FILE\n"
        "  or:  zendrell-run [OPTION]... PROGRAM.prg\n"
        "Run a controller's rules without a window, until a stop signal or an error.\n"
        "\n"
        "A code file runs with the window's start-up defaults (LPT2, inputs active\n"
        "high, outputs enabled). A controller program file (a name ending in .prg)\n"
        "runs with its own set-up and the code file it names.\n"
        "\n")
        + optionsHelpText(runnerOptionGroups(shown))
        + QStringLiteral(
        "\n"
        "The event log goes to standard output. There is no status line: standard\n"
        "error gets one line per event (the files run, the port in use, where the\n"
        "Modbus/TCP server listens, the MQTT broker reached or not, error texts),\n"
        "with the journal's priority in front when standard error is the journal.\n"
        "SIGINT, SIGTERM or SIGHUP stops\n"
        "the run; a closed standard output does not. SIGUSR1 prints the scan\n"
        "statistics of the run to standard error: scans, scan time min/median/max,\n"
        "overruns and, with --cycle, how late the scans began (p50, p99, max).\n"
        "\n"
        "Exit status: 0 stopped by a signal, 1 a program, file or port error,\n"
        "2 bad arguments.\n");
}

} // namespace zendrell
