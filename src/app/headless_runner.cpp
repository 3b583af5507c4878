#include "headless_runner.h"

#include "base/conversion_error.h"
#include "files/code_file.h"
#include "files/ini_file.h"

#include <QFileInfo>

namespace zendrell {

std::optional<RunnerOptions> parseRunnerArguments(const QStringList& args, QString* error)
{
    RunnerOptions options;
    bool haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--port") {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--port needs a value: LPT1, LPT2 or a port address");
                return std::nullopt;
            }
            options.portName = args[++i];
            options.portGiven = true;
        } else if (a.startsWith(u"--port=")) {
            options.portName = a.mid(7);
            options.portGiven = true;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else if (!haveFile) {
            options.codeFile = a;
            haveFile = true;
        } else {
            *error = QStringLiteral("only one code file can be run, got %1 too").arg(a);
            return std::nullopt;
        }
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    if (options.portName.isEmpty()) {
        *error = QStringLiteral("--port needs a value: LPT1, LPT2 or a port address");
        return std::nullopt;
    }
    return options;
}

void StreamDialogs::showMessage(BoxIcon, const QString& title, const QString& text, BoxPlacement)
{
    failed_ = true;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    err_ << title << ": " << flat << Qt::endl;
}

void StreamLogView::logLineChanged(int index)
{
    out_ << controller_.log().line(index) << Qt::endl;
}

int runHeadless(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err)
{
    if (isProgramFileName(options.codeFile))
        return runProgramFile(session, dialogs, options, err);
    const TextFileRead code = readCodeFile(options.codeFile);
    if (!code.ok()) {
        err << "zendrell-run: " << code.error << '.' << Qt::endl;
        return 1;
    }

    if (!session.startUp())
        return 1;
    Controller& controller = session.controller();
    try {
        controller.selectPort(options.portName);
    } catch (const ConversionError& e) {
        err << "zendrell-run: bad port " << options.portName << ": " << e.report() << Qt::endl;
        return 1;
    }
    session.fields().code.set(code.text);
    controller.run();
    return dialogs.failed() ? 1 : 0;
}

bool isProgramFileName(const QString& path)
{
    return path.endsWith(QStringLiteral(".prg"), Qt::CaseInsensitive);
}

int runProgramFile(Session& session, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err)
{
    // A missing or unreadable program file is refused before anything starts
    // (start-up would take a missing one for a new program).
    const TextFileRead file = readTextFile(options.codeFile, MaxIniFileBytes);
    if (!file.ok()) {
        err << "zendrell-run: " << file.error << '.' << Qt::endl;
        return 1;
    }
    StartUpOptions startUp;
    startUp.programFile = QFileInfo(options.codeFile).absoluteFilePath();
    if (options.portGiven)
        startUp.portName = options.portName;
    if (!session.startUp(startUp))
        return 1;
    session.controller().run();
    return dialogs.failed() ? 1 : 0;
}

} // namespace zendrell
