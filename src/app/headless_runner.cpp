#include "headless_runner.h"

#include "base/conversion_error.h"
#include "base/text_elide.h"
#include "files/code_file.h"
#include "files/ini_file.h"
#include "platform/command_line.h"
#include "platform/port_name.h"
#include "terminal_text.h"

#include <QFile>
#include <QFileInfo>

namespace zendrell {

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
        if (!optionsEnded && looksLikeOption(a)) {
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
            if (takePortOption(texts, i, port, portError)) {
                if (!portError.isEmpty()) {
                    *error = portError;
                    return std::nullopt;
                }
                options.portName = port.name;
                options.portGiven = true;
                continue;
            }
            QString modbusError;
            if (takeModbusOption(texts, i, options.modbus, modbusError)) {
                if (!modbusError.isEmpty()) {
                    *error = modbusError;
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
        options.codeFile = args[i];
        haveFile = true;
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    if (!modbusOptionsComplete(options.modbus, *error))
        return std::nullopt;
    return options;
}

QString runnerHelpText()
{
    return QStringLiteral(
        "Usage: zendrell-run [--port PORT] [--modbus [ADDRESS:]PORT] CODE_FILE\n"
        "  or:  zendrell-run [--port PORT] [--modbus [ADDRESS:]PORT] PROGRAM.prg\n"
        "Run a controller's rules without a window, until a stop signal or an error.\n"
        "\n"
        "A code file runs with the window's start-up defaults (LPT2, inputs active\n"
        "high, outputs enabled). A controller program file (a name ending in .prg)\n"
        "runs with its own set-up and the code file it names.\n"
        "\n"
        "      --port PORT  the port to use: LPT1 (888), LPT2 (632) or an address\n"
        "                   (decimal, or hexadecimal after $, x or 0x); for a\n"
        "                   program file, in place of the port it names\n")
        + modbusHelpText()
        + QStringLiteral(
        "  -h, --help       display this help and exit\n"
        "      --version    output version information and exit\n"
        "\n"
        "The event log goes to standard output; error texts, the port in use and\n"
        "where the Modbus/TCP server listens to standard error. SIGINT or SIGTERM\n"
        "stops the run.\n"
        "\n"
        "Exit status: 0 stopped by a signal, 1 a program, file or port error,\n"
        "2 bad arguments.\n");
}

void StreamDialogs::showMessage(BoxIcon, const QString& title, const QString& text, BoxPlacement)
{
    failed_ = true;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = flat.split(u'\n');
    for (QString& line : lines)
        line = escapeControls(elideForDisplay(line));
    err_ << title << ": " << lines.join(u'\n') << Qt::endl;
}

void StreamLogView::logLineChanged(int index)
{
    out_ << escapeControls(controller_.log().line(index)) << Qt::endl;
}

int runHeadless(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err,
                const std::function<void()>& runStarting)
{
    // A port that cannot be had is refused before any port is touched.
    if (!portBaseFromName(options.portName)) {
        err << "zendrell-run: bad port " << escapeControls(elideForDisplay(options.portName)) << ": "
            << escapeControls(elideForDisplay(ConversionError::invalidInteger(options.portName).report())) << Qt::endl;
        return 1;
    }
    if (isProgramFileName(options.codeFile))
        return runProgramFile(session, dialogs, options, err, runStarting);

    const TextFileRead code = readCodeFileNamed(options.codeFile);
    if (!code.ok()) {
        err << "zendrell-run: " << escapeControls(elideForDisplay(code.error)) << '.' << Qt::endl;
        return 1;
    }
    // The port asked for takes the place of the start-up default, so that it
    // is the only port selected, opened or written.
    StartUpOptions startUp;
    startUp.portName = options.portName;
    startUp.endAtUnreadableProgram = true;
    if (!session.startUp(startUp))
        return 1;
    session.fields().code.set(code.text);
    if (runStarting)
        runStarting();
    session.controller().run();
    return dialogs.failed() ? 1 : 0;
}

bool isProgramFileName(const QByteArray& path)
{
    return path.toLower().endsWith(".prg");
}

int runProgramFile(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err,
                   const std::function<void()>& runStarting)
{
    // A missing or unreadable program file is refused before anything starts
    // (start-up would take a missing one for a new program).
    const QString shownPath = QFile::decodeName(options.codeFile);
    const TextFileRead file = readTextFileNamed(options.codeFile, shownPath, MaxIniFileBytes);
    if (!file.ok()) {
        err << "zendrell-run: " << escapeControls(elideForDisplay(file.error)) << '.' << Qt::endl;
        return 1;
    }
    StartUpOptions startUp;
    startUp.programFile = QFileInfo(shownPath).absoluteFilePath();
    // A code file it names that cannot be read ends the run before any port
    // is selected.
    startUp.endAtUnreadableProgram = true;
    if (options.portGiven)
        startUp.portName = options.portName;
    if (!session.startUp(startUp))
        return 1;
    if (runStarting)
        runStarting();
    session.controller().run();
    return dialogs.failed() ? 1 : 0;
}

} // namespace zendrell
