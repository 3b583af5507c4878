/*
 * Turns the runner's arguments into options and carries a session through one run without a
 * window, ending in an exit status. parseRunnerArguments() fills the options; runHeadless() checks
 * the port name, then loads a code file itself or hands a program file to runProgramFile(). Both
 * paths go on in the same order: start-up, cycle period, the runStarting hook, the run. What the
 * session would show in a box reaches StreamDialogs, which writes a line and remembers that it
 * did, and that memory decides the exit status. The event log takes a separate way out, through
 * StreamLogView.
 */
#include "headless_runner.h"

#include "base/conversion_error.h"
#include "base/text_elide.h"
#include "files/code_file.h"
#include "files/ini_file.h"
#include "files/program_file.h"
#include "platform/command_line.h"
#include "platform/cycle_option.h"
#include "platform/port_map_option.h"
#include "platform/port_name.h"
#include "terminal_text.h"

#include <QFile>
#include <QFileInfo>

namespace zendrell {

// Goes through the arguments once. A refusal returns nullopt with the reason in *error, which must
// point to a string. When an option is repeated, a later --port replaces the earlier one.
std::optional<RunnerOptions> parseRunnerArguments(const QByteArrayList& args, QString* error)
{
    // Options are read as text; the code file's name stays as given.
    QStringList texts;
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);

    RunnerOptions options;
    bool haveFile = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& a = texts[i];
        // After "--" nothing is taken for an option any more, so a code file whose name looks like
        // one can still be given.
        if (!optionsEnded && looksLikeOption(a)) {
            // Help and version return at once: later arguments are not looked at and no code file
            // is asked for. A bad argument before them is still refused first.
            if (const StandardOption standard = standardOption(a); standard != StandardOption::None) {
                options.action = standard == StandardOption::Help ? RunnerOptions::Action::Help
                                                                  : RunnerOptions::Action::Version;
                return options;
            }
            if (a == u"--") {
                optionsEnded = true;
                continue;
            }
            PortChoice port;
            QString portError;
            // True means that the option was the port's, even when its value was refused, so the
            // error text has to be looked at before the name is used.
            if (takePortOption(texts, i, port, portError)) {
                if (!portError.isEmpty()) {
                    *error = portError;
                    return std::nullopt;
                }
                options.portName = port.name;
                // The port name has a default, so the name alone cannot show whether a port was
                // asked for. runProgramFile() needs to know, to leave the program's own port in
                // place otherwise.
                options.portGiven = true;
                continue;
            }
            // Each taker says whether the option is its own, and sets the
            // error when it refuses the option's value.
            QString optionError;
            // The chain stops at the first taker that claims the option, so optionError can only
            // be that taker's. An option that none of them claims falls through to the refusal
            // below.
            if (takePortMapOption(texts, i, options.portMap, optionError)
                || takeCycleOption(texts, i, options.cycleNs, optionError)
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
        // Taken from args and not from texts, because decoding a name and encoding it again can
        // change its bytes. The two lists have one entry per argument, so the index fits both.
        options.codeFile = args[i];
        haveFile = true;
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    // Checked after the loop, since options that need each other may come in any order. The first
    // incomplete group ends the chain, so *error keeps that group's text.
    if (!modbusOptionsComplete(options.modbus, *error) || !mqttOptionsComplete(options.mqtt, *error)
        || !traceOptionsComplete(options.trace, *error))
        return std::nullopt;
    return options;
}

// Joins the runner's own text with one block per option group. An option added to
// parseRunnerArguments() needs its lines added here as well.
QString runnerHelpText()
{
    return QStringLiteral(
        "Usage: zendrell-run [--port PORT] [--port-map FILE] [--cycle MS]\n"
        "                    [--modbus [ADDRESS:]PORT] [--mqtt [USER@]HOST[:PORT]]\n"
        "                    [--trace FILE.vcd] CODE_FILE\n"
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
        + portMapHelpText()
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

// The run's statistics as one line. With no scans and a cycleNs of 0 it reads "zendrell-run: 0
// scans, cycle free-running, 0 overruns".
QString scanStatisticsLine(const ScanStatistics& s, std::int64_t cycleNs)
{
    const QString cycle = cycleNs > 0 ? QStringLiteral("cycle %1").arg(ScanMeter::durationText(cycleNs))
                                      : QStringLiteral("cycle free-running");
    QString line = QStringLiteral("zendrell-run: %1 scans").arg(s.scans());
    // Minimum, median and maximum mean something only once a scan has been measured.
    if (s.scans() > 0)
        line += QStringLiteral(", scan time min %1, median %2, max %3")
                    .arg(ScanMeter::durationText(s.minNs()), ScanMeter::durationText(s.medianNs()),
                         ScanMeter::durationText(s.maxNs()));
    return line + QStringLiteral(", %1, %2 %3").arg(cycle).arg(s.overruns())
                      .arg(s.overruns() == 1 ? QStringLiteral("overrun") : QStringLiteral("overruns"));
}

namespace {

// What a line of a box's text is cut to on standard error.
constexpr int DisplayLength = 200;

} // namespace

// Stands in for a message box: the text becomes one line on the message stream, and nobody has to
// answer it.
void StreamDialogs::showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement)
{
    // Set for a warning as well as for an error, so either one makes runHeadless() return 1.
    failed_ = true;
    // "Error" and "Error: input number is missing..." is said once; a line
    // of the text (a rule of megabytes) is cut to a readable length.
    const QString shown = RunnerMessages::oneLine(text, DisplayLength);
    // With the title "Error", the text "Bad rule" becomes "Error: Bad rule". The title is added
    // after the cut, so such a line can be longer than DisplayLength.
    const QString line = shown.startsWith(title) ? shown : title + QStringLiteral(": ") + shown;
    messages_.write(icon == BoxIcon::Error ? MessagePriority::Error : MessagePriority::Warning, line);
}

void StreamLogView::logLineChanged(int index)
{
    // After the first failed write later lines are dropped, which also keeps the warning below
    // from being repeated for each of them.
    if (outputLost_)
        return;
    // Qt::endl flushes, so a reader of a pipe gets each line as it comes and a failed write shows
    // in status() right here, not some lines later.
    out_ << escapeControls(controller_.log().line(index)) << Qt::endl;
    if (out_.status() != QTextStream::Ok) {
        outputLost_ = true;
        messages_.warning(QStringLiteral("zendrell-run: standard output cannot be written (closed?); "
                                         "the run goes on without the event log there"));
    }
}

// Without a code file, a program file /a/pump.prg gives "program file /a/pump.prg, code file
// (none)" after the name and version.
QString runFilesLine(const RunFiles& files)
{
    QString line = QStringLiteral("zendrell-run %1: ").arg(productVersion());
    if (!files.programFile.isEmpty())
        line += QStringLiteral("program file %1, ").arg(files.programFile);
    return line + QStringLiteral("code file %1").arg(files.codeFile.isEmpty() ? QStringLiteral("(none)") : files.codeFile);
}

// Returns the exit status: 1 for a bad port name, an unreadable file, a failed start-up or a
// message shown along the way, otherwise 0.
int runHeadless(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, const RunHooks& hooks)
{
    // A port that cannot be had is refused before any port is touched.
    if (!portBaseFromName(options.portName)) {
        dialogs.messages().error(QStringLiteral("zendrell-run: bad port %1: %2")
                                     .arg(elideForDisplay(options.portName),
                                          elideForDisplay(ConversionError::invalidInteger(options.portName).report())));
        return 1;
    }
    if (isProgramFileName(options.codeFile))
        return runProgramFile(session, dialogs, options, hooks);

    const QString shownPath = QFileInfo(QFile::decodeName(options.codeFile)).absoluteFilePath();
    // Called before the file is read, so the caller knows which file was meant even when reading
    // it fails.
    if (hooks.filesKnown)
        hooks.filesKnown(RunFiles{QString(), shownPath});
    const TextFileRead code = readCodeFileNamed(options.codeFile);
    if (!code.ok()) {
        dialogs.messages().error(QStringLiteral("zendrell-run: %1.").arg(elideForDisplay(code.error)));
        return 1;
    }
    // The port asked for takes the place of the start-up default, so that it
    // is the only port selected, opened or written.
    StartUpOptions startUp;
    startUp.portName = options.portName;
    startUp.endAtUnreadableProgram = true;
    if (!session.startUp(startUp))
        return 1;
    // The code goes in once start-up has succeeded and before run(), which is given no text of its
    // own.
    session.fields().code.set(code.text);
    session.controller().setCyclePeriodNs(options.cycleNs);
    // The last step before run(), reached only when loading and start-up went well.
    // runScenarioCheck() relies on this to tell a program that cannot be loaded from a run that
    // failed.
    if (hooks.runStarting)
        hooks.runStarting();
    session.controller().run();
    // Counts messages from start-up as well as from the run, because the same dialogs object
    // served both.
    return dialogs.failed() ? 1 : 0;
}

// Goes by the name alone and ignores case: PUMP.PRG is a program file, pump.prg.txt is a code
// file.
bool isProgramFileName(const QByteArray& path)
{
    return path.toLower().endsWith(".prg");
}

// The text read here serves only the early refusal and the names given to filesKnown. Start-up
// gets the path, not this text.
int runProgramFile(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, const RunHooks& hooks)
{
    // A missing or unreadable program file is refused before anything starts
    // (start-up would take a missing one for a new program).
    const QString shownPath = QFile::decodeName(options.codeFile);
    const QString programFile = QFileInfo(shownPath).absoluteFilePath();
    const TextFileRead file = readTextFileNamed(options.codeFile, shownPath, MaxIniFileBytes);
    // Comes before the refusal below, so the files are named ahead of the error. For an unreadable
    // program file the name of its code file is left empty.
    if (hooks.filesKnown) {
        const QString named = file.ok() ? IniDocument::parse(file.text).readText(u"Zendrell", u"Program", QString())
                                        : QString();
        hooks.filesKnown(RunFiles{programFile, codeFileOf(programFile, named)});
    }
    if (!file.ok()) {
        dialogs.messages().error(QStringLiteral("zendrell-run: %1.").arg(elideForDisplay(file.error)));
        return 1;
    }
    StartUpOptions startUp;
    startUp.programFile = programFile;
    // A code file it names that cannot be read ends the run before any port
    // is selected.
    startUp.endAtUnreadableProgram = true;
    // Without --port the field stays as StartUpOptions made it, and the program file's own port is
    // used.
    if (options.portGiven)
        startUp.portName = options.portName;
    if (!session.startUp(startUp))
        return 1;
    session.controller().setCyclePeriodNs(options.cycleNs);
    if (hooks.runStarting)
        hooks.runStarting();
    session.controller().run();
    return dialogs.failed() ? 1 : 0;
}

} // namespace zendrell
