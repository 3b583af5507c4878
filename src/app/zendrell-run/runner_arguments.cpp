/*
 * Turns the argument list into run options in one pass from left to right, or into a single error
 * text. An argument that looks like an option is tried as help or version, then as the "--"
 * marker, then by the option takers; what remains is the code file. The first problem ends the
 * pass. Checks that need a whole group of options wait until the pass is over, so options may also
 * follow the file name.
 */
#include "runner_arguments.h"

#include "cli/command_line.h"
#include "cli/cycle_option.h"
#include "cli/port_name.h"

#include <QFile>

namespace zendrell {

std::optional<RunnerOptions> parseRunnerArguments(const QByteArrayList& args, QString* error)
{
    // Options are read as text; the code file's name stays as given.
    QStringList texts;
    // One text per argument, so an index means the same argument in both lists; the code file is
    // later fetched from `args` by that index.
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);

    RunnerOptions options;
    bool haveFile = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& a = texts[i];
        if (!optionsEnded && looksLikeOption(a)) {
            // Help and version return at once, without a code file and without a look at later
            // arguments. An error further left still wins, because the pass ends there first.
            if (const StandardOption standard = standardOption(a); standard != StandardOption::None) {
                options.action = standard == StandardOption::Help ? RunnerOptions::Action::Help
                                                                  : RunnerOptions::Action::Version;
                return options;
            }
            if (a == u"--") {
                // From here on a leading dash no longer matters: after `--`, the argument `--help`
                // is taken as the code file's name.
                optionsEnded = true;
                continue;
            }
            PortChoice port;
            QString portError;
            if (takePortOption(texts, i, port, portError)) {
                // A claimed option can still carry a refused value, so the error text is checked
                // apart from the returned bool.
                if (!portError.isEmpty()) {
                    *error = portError;
                    return std::nullopt;
                }
                options.portName = port.name;
                // Kept beside the name because a port given here replaces the one a program file
                // names.
                options.portGiven = true;
                continue;
            }
            // Each taker says whether the option is its own, and sets the
            // error when it refuses the option's value.
            QString optionError;
            // The chain stops at the first taker that claims the option, so one error text serves
            // all four.
            if (takeCycleOption(texts, i, options.cycleNs, optionError)
                || takeModbusOption(texts, i, options.modbus, optionError)
                || takeMqttOption(texts, i, options.mqtt, optionError)
                || takeTraceOption(texts, i, options.trace, optionError)) {
                if (!optionError.isEmpty()) {
                    *error = optionError;
                    return std::nullopt;
                }
                continue;
            }
            *error = unrecognizedOption(a);
            return std::nullopt;
        }
        if (haveFile) {
            *error = QStringLiteral("only one code file can be run, got '%1' too").arg(a);
            return std::nullopt;
        }
        // The bytes as received, not the decoded text: decoding and encoding again could change a
        // name that is not valid in the file system's encoding.
        options.codeFile = args[i];
        haveFile = true;
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    // The first incomplete group ends the check, so `error` holds that group's problem and not a
    // later one's.
    if (!modbusOptionsComplete(options.modbus, *error) || !mqttOptionsComplete(options.mqtt, *error)
        || !traceOptionsComplete(options.trace, *error))
        return std::nullopt;
    return options;
}

QString runnerHelpText()
{
    return QStringLiteral(
        "Usage: zendrell-run [--port PORT] [--cycle MS] [--modbus [ADDRESS:]PORT]\n"
        "                    [--mqtt [USER@]HOST[:PORT]] [--trace FILE.vcd] CODE_FILE\n"
        "  or:  zendrell-run [OPTION]... PROGRAM.prg\n"
        "Run a controller's rules without a window, until a stop signal or an error.\n"
        "\n"
        "A code file runs with the window's start-up defaults (LPT2, inputs active\n"
        "high, outputs enabled). A controller program file (a name ending in .prg)\n"
        "runs with its own set-up and the code file it names.\n"
        "\n"
        "      --port PORT  the port to use: LPT1 (888), LPT2 (632) or an address\n"
        "                   (decimal, or hexadecimal after $, x or 0x); for a\n"
        "                   program file, in place of the port it names\n")
        + cycleHelpText()
        + modbusHelpText()
        + mqttHelpText()
        + traceHelpText()
        + QStringLiteral(
        "  -h, --help       display this help and exit\n"
        "      --version    output version information and exit\n"
        "\n"
        "The event log goes to standard output. There is no status line: standard\n"
        "error gets one line per event (the files run, the port in use, where the\n"
        "Modbus/TCP server listens, the MQTT broker reached or not, error texts),\n"
        "with the journal's priority in front when standard error is the journal.\n"
        "SIGINT, SIGTERM or SIGHUP stops\n"
        "the run; a closed standard output does not. SIGUSR1 prints the scan\n"
        "statistics of the run to standard error: scans, scan time min/median/max,\n"
        "overruns.\n"
        "\n"
        "Exit status: 0 stopped by a signal, 1 a program, file or port error,\n"
        "2 bad arguments.\n");
}

} // namespace zendrell
