#include "headless_runner.h"

#include "base/conversion_error.h"
#include "base/text_elide.h"
#include "files/code_file.h"
#include "files/ini_file.h"
#include "files/program_file.h"
#include "cli/command_line.h"
#include "cli/port_name.h"
#include "terminal_text.h"

#include <QFile>
#include <QFileInfo>

namespace zendrell {

QString scanStatisticsLine(const ScanStatistics& s, std::int64_t cycleNs)
{
    const QString cycle = cycleNs > 0 ? QStringLiteral("cycle %1").arg(ScanMeter::durationText(cycleNs))
                                      : QStringLiteral("cycle free-running");
    QString line = QStringLiteral("zendrell-run: %1 scans").arg(s.scans());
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

void StreamDialogs::showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement)
{
    failed_ = true;
    // "Error" and "Error: input number is missing..." is said once; a line
    // of the text (a rule of megabytes) is cut to a readable length.
    const QString shown = RunnerMessages::oneLine(text, DisplayLength);
    const QString line = shown.startsWith(title) ? shown : title + QStringLiteral(": ") + shown;
    messages_.write(icon == BoxIcon::Error ? MessagePriority::Error : MessagePriority::Warning, line);
}

void StreamLogView::logLineChanged(int index)
{
    if (outputLost_)
        return;
    out_ << escapeControls(controller_.log().line(index)) << Qt::endl;
    if (out_.status() != QTextStream::Ok) {
        outputLost_ = true;
        messages_.warning(QStringLiteral("zendrell-run: standard output cannot be written (closed?); "
                                         "the run goes on without the event log there"));
    }
}

QString runFilesLine(const RunFiles& files)
{
    QString line = QStringLiteral("zendrell-run %1: ").arg(productVersion());
    if (!files.programFile.isEmpty())
        line += QStringLiteral("program file %1, ").arg(files.programFile);
    return line + QStringLiteral("code file %1").arg(files.codeFile.isEmpty() ? QStringLiteral("(none)") : files.codeFile);
}

int runHeadless(Session& session, StreamDialogs& dialogs, const RunOptions& options, const RunHooks& hooks)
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
    session.fields().code.set(code.text);
    session.controller().setCyclePeriodNs(options.cycleNs);
    if (hooks.runStarting)
        hooks.runStarting();
    session.controller().run();
    return dialogs.failed() ? 1 : 0;
}

bool isProgramFileName(const QByteArray& path)
{
    return path.toLower().endsWith(".prg");
}

int runProgramFile(Session& session, StreamDialogs& dialogs, const RunOptions& options, const RunHooks& hooks)
{
    // A missing or unreadable program file is refused before anything starts
    // (start-up would take a missing one for a new program).
    const QString shownPath = QFile::decodeName(options.codeFile);
    const QString programFile = QFileInfo(shownPath).absoluteFilePath();
    const TextFileRead file = readTextFileNamed(options.codeFile, shownPath, MaxIniFileBytes);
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
