#include "headless_runner.h"

#include "base/conversion_error.h"
#include "base/text_elide.h"
#include "files/code_file.h"
#include "files/ini_file.h"
#include "platform/port_name.h"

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
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& a = texts[i];
        PortChoice port;
        QString portError;
        if (takePortOption(texts, i, port, portError)) {
            if (!portError.isEmpty()) {
                *error = elideForDisplay(portError);
                return std::nullopt;
            }
            options.portName = port.name;
            options.portGiven = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            *error = QStringLiteral("unknown option %1").arg(elideForDisplay(a));
            return std::nullopt;
        } else if (!haveFile) {
            options.codeFile = args[i];
            haveFile = true;
        } else {
            *error = QStringLiteral("only one code file can be run, got %1 too").arg(elideForDisplay(a));
            return std::nullopt;
        }
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    return options;
}

void StreamDialogs::showMessage(BoxIcon, const QString& title, const QString& text, BoxPlacement)
{
    failed_ = true;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = flat.split(u'\n');
    for (QString& line : lines)
        line = elideForDisplay(line);
    err_ << title << ": " << lines.join(u'\n') << Qt::endl;
}

void StreamLogView::logLineChanged(int index)
{
    out_ << controller_.log().line(index) << Qt::endl;
}

int runHeadless(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err,
                const std::function<void()>& runStarting)
{
    // A port that cannot be had is refused before any port is touched.
    if (!portBaseFromName(options.portName)) {
        err << "zendrell-run: bad port " << elideForDisplay(options.portName) << ": "
            << elideForDisplay(ConversionError::invalidInteger(options.portName).report()) << Qt::endl;
        return 1;
    }
    if (isProgramFileName(options.codeFile))
        return runProgramFile(session, dialogs, options, err, runStarting);

    const TextFileRead code = readCodeFileNamed(options.codeFile);
    if (!code.ok()) {
        err << "zendrell-run: " << elideForDisplay(code.error) << '.' << Qt::endl;
        return 1;
    }
    // The port asked for takes the place of the start-up default, so that it
    // is the only port selected, opened or written.
    StartUpOptions startUp;
    startUp.portName = options.portName;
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
        err << "zendrell-run: " << elideForDisplay(file.error) << '.' << Qt::endl;
        return 1;
    }
    StartUpOptions startUp;
    startUp.programFile = QFileInfo(shownPath).absoluteFilePath();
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
