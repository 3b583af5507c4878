#include "scenario_check.h"

#include "app/zendrell-run/headless_runner.h"
#include "app/zendrell-run/terminal_text.h"
#include "cli/command_line.h"
#include "cli/option_group.h"
#include "files/atomic_write.h"
#include "files/ini_document.h"
#include "files/ini_file.h"
#include "files/program_file.h"
#include "files/text_file.h"
#include "scenario/scenario_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <optional>

namespace zendrell {

namespace {

struct CheckOptions {
    QByteArray program; // as the system gave it
    QStringList scenarios;
    std::optional<QString> junit;
    bool codeAnywhere = false; // --code-anywhere
    enum class Action { Check, Help, Version };
    Action action = Action::Check;
};

// zendrell-check's one option.
std::vector<OptionGroup> checkOptionGroups(CheckOptions& options)
{
    return {{[&options](const QStringList& args, qsizetype& i, QString& error) {
                 std::optional<QString> value;
                 if (!takeOptionValue(args, i, u"--junit", value))
                     return Take::NotMine;
                 if (!value || value->isEmpty()) {
                     error = QStringLiteral("option '--junit' needs a file name");
                     return Take::Refused;
                 }
                 options.junit = value;
                 return Take::Taken;
             },
             {},
             QStringLiteral("      --junit FILE  also write the results as JUnit XML: a test case per\n"
                            "                    scenario, a failure per unmet expectation\n")},
            flagOption(u"--code-anywhere", options.codeAnywhere,
                       QStringLiteral("      --code-anywhere  read the code file the program file names wherever\n"
                                      "                    it is; without it, only from the program file's folder\n"
                                      "                    or below, and another is refused by its name\n"))};
}

// Where --help's option column is.
constexpr int HelpColumn = 20;

std::optional<CheckOptions> parseCheckArguments(const QByteArrayList& args, QString& error)
{
    CheckOptions options;
    QStringList texts;
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);
    QList<qsizetype> files; // the indexes of the file arguments
    Operands fileArguments;
    fileArguments.dashDashEndsOptions = true;
    fileArguments.take = [&files](qsizetype i, QString&) {
        files << i;
        return Take::Taken;
    };
    fileArguments.complete = [&](QString& problem) {
        if (files.size() < 2) {
            problem = files.isEmpty() ? QStringLiteral("no program file: give PROGRAM.prg and a scenario")
                                      : QStringLiteral("no scenario: give one or more after the program file");
            return false;
        }
        if (!isProgramFileName(args[files[0]])) {
            problem = QStringLiteral("'%1' is no controller program file: its name ends in .prg").arg(texts[files[0]]);
            return false;
        }
        return true;
    };
    switch (readArguments(texts, checkOptionGroups(options), fileArguments, error)) {
    case Reading::Refused:
        return std::nullopt;
    case Reading::Help:
        options.action = CheckOptions::Action::Help;
        return options;
    case Reading::Version:
        options.action = CheckOptions::Action::Version;
        return options;
    case Reading::Done:
        break;
    }
    options.program = args[files[0]];
    for (qsizetype n = 1; n < files.size(); ++n)
        options.scenarios << texts[files[n]];
    return options;
}

// One scenario's result, for the report.
struct ScenarioResult {
    QString file;
    int passed = 0;
    QStringList failures; // "FILE:LINE: at T s expected ..."
    QStringList messages; // what the run said on its boxes
    // Its messages go to the report too: the run failed or ended by itself.
    bool saysMessages = false;
    double seconds = 0;   // real time
};

// Text that XML 1.0 can hold whatever it was: control characters written as
// the terminal sees them ("\x1B"), and what XML has no character for (a lone
// surrogate, U+FFFE, U+FFFF) as "\uFFFE".
QString xmlText(const QString& text)
{
    const QString escaped = escapeControls(text);
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        const bool pair = c.isHighSurrogate() && i + 1 < escaped.size() && escaped[i + 1].isLowSurrogate();
        if (pair) {
            out += c;
            out += escaped[++i];
        } else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// The JUnit XML of the results, written in one step: an old file is replaced
// whole or left as it was.
bool writeJunit(const QString& path, const QString& program, const std::vector<ScenarioResult>& results,
                QString& error)
{
    int failures = 0;
    double seconds = 0;
    for (const ScenarioResult& r : results) {
        failures += r.failures.isEmpty() ? 0 : 1;
        seconds += r.seconds;
    }
    const QString time = QString::number(seconds, 'f', 3);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("zendrell-check"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(results.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("time"), time);
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), xmlText(program));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(results.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("time"), time);
    const QString className = xmlText(QFileInfo(program).fileName());
    for (const ScenarioResult& r : results) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("classname"), className);
        xml.writeAttribute(QStringLiteral("name"), xmlText(r.file));
        xml.writeAttribute(QStringLiteral("time"), QString::number(r.seconds, 'f', 3));
        for (const QString& failure : r.failures) {
            xml.writeStartElement(QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), xmlText(failure));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("expectation"));
            xml.writeCharacters(xmlText(failure));
            xml.writeEndElement();
        }
        if (!r.messages.isEmpty()) {
            QStringList lines;
            for (const QString& m : r.messages)
                lines << xmlText(m);
            xml.writeTextElement(QStringLiteral("system-err"), lines.join(u'\n') + u'\n');
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        error = QStringLiteral("the results cannot be written as XML");
        return false;
    }
    if (const auto reason = replaceFileAtomically(path, bytes)) {
        error = *reason;
        return false;
    }
    return true;
}

// The code file the program file names, when it lies outside the program
// file's folder (and the folders below it): a program handed in for checking
// must not make the checker read, and report, any file the checker can read.
std::optional<QString> codeFileOutside(const QByteArray& program)
{
    const QString shown = QFile::decodeName(program);
    const TextFileRead file = readTextFileNamed(program, shown, MaxIniFileBytes);
    if (!file.ok())
        return std::nullopt; // the run says why it cannot be read
    const QString named = IniDocument::parse(file.text).readText(u"Zendrell", u"Program", QString());
    if (named.isEmpty())
        return std::nullopt;
    const QFileInfo programInfo(shown);
    const QString code = codeFileOf(programInfo.absoluteFilePath(), named);
    // Where links lead: a link in the folder to a file elsewhere is elsewhere.
    QString folder = programInfo.canonicalPath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(programInfo.absolutePath());
    QString target = QFileInfo(code).canonicalFilePath();
    if (target.isEmpty()) {
        // Missing: its folder, where links lead, and the name.
        const QFileInfo codeInfo(QDir::cleanPath(QFileInfo(code).absoluteFilePath()));
        const QString codeFolder = QFileInfo(codeInfo.absolutePath()).canonicalFilePath();
        target = (codeFolder.isEmpty() ? codeInfo.absolutePath() : codeFolder) + u'/' + codeInfo.fileName();
    }
    if (target.startsWith(folder == u"/" ? folder : folder + u'/'))
        return std::nullopt;
    return QFileInfo(code).absoluteFilePath();
}

} // namespace

QString checkHelpText()
{
    CheckOptions shown;
    return QStringLiteral(
        "Usage: zendrell-check [--junit FILE] [--code-anywhere] PROGRAM.prg SCENARIO...\n"
        "Check a controller program against scenarios, in simulated time.\n"
        "\n"
        "Each scenario is played against the program as zendrell-run runs it, on a\n"
        "simulated port of its own and a simulated clock: a scenario of a day takes\n"
        "seconds. Each unmet expectation prints one line, FILE:LINE: at T s expected\n"
        "..., saw ...; then a summary line, N passed, N failed (expectations).\n"
        "\n")
        + optionsHelpText(checkOptionGroups(shown), HelpColumn)
        + QStringLiteral(
        "\n"
        "The scenario language is described in Zendrell's guide and in\n"
        "zendrell-check(1).\n"
        "\n"
        "Exit status: 0 every expectation met, 1 an expectation unmet, 2 bad\n"
        "arguments, a scenario that does not parse or a program that does not load.\n");
}

namespace {

// Every scenario is read before any runs: a mistake in one is told at once,
// with its line and why, and nothing is checked.
std::optional<std::vector<Scenario>> readScenarios(const QStringList& paths, QTextStream& err)
{
    std::vector<Scenario> scenarios;
    QStringList mistakes;
    for (const QString& path : paths) {
        scenarios.push_back(readScenario(path));
        mistakes << scenarios.back().errors;
    }
    if (mistakes.isEmpty())
        return scenarios;
    for (const QString& m : mistakes)
        err << "zendrell-check: " << escapeControls(m) << "\n";
    err.flush();
    return std::nullopt;
}

// One scenario played against the program as zendrell-run runs it. Nothing
// when the program cannot be run at all (it never reached its Run), with
// what the run said.
std::optional<ScenarioResult> checkScenario(const Scenario& scenario, const RunOptions& run, QStringList& messages)
{
    QString said;
    QTextStream saidStream(&said);
    StreamDialogs dialogs(saidStream);
    ScenarioPlayer player(scenario, dialogs);
    QElapsedTimer real;
    real.start();
    bool started = false;
    RunHooks hooks;
    hooks.runStarting = [&] { started = true; };
    const ScenarioOutcome outcome =
        player.play([&](Session& session) { return runHeadless(session, dialogs, run, hooks); });
    saidStream.flush();
    // The runner's own messages, without its name.
    messages = said.split(u'\n', Qt::SkipEmptyParts);
    for (QString& m : messages) {
        if (m.startsWith(QStringLiteral("zendrell-run: ")))
            m.remove(0, 14);
    }
    if (!started)
        return std::nullopt;
    ScenarioResult result;
    result.file = scenario.file;
    result.passed = outcome.passed;
    result.messages = messages;
    for (const ScenarioFailure& f : outcome.failures)
        result.failures << QStringLiteral("%1:%2: %3").arg(scenario.file).arg(f.line).arg(f.text);
    // A run that failed (an error in a rule) fails the scenario even
    // when no expectation was left to say so.
    if (outcome.exitCode != 0 && result.failures.isEmpty())
        result.failures << QStringLiteral("%1: the run ended with exit status %2").arg(scenario.file).arg(outcome.exitCode);
    result.saysMessages = outcome.exitCode != 0 || outcome.endedByItself;
    result.seconds = static_cast<double>(real.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace

int runScenarioCheck(const QByteArrayList& args, QTextStream& out, QTextStream& err)
{
    QString error;
    const auto options = parseCheckArguments(args, error);
    if (!options) {
        err << argumentErrorLine(u"zendrell-check", error);
        return BadArgumentsExitStatus;
    }
    if (options->action != CheckOptions::Action::Check) {
        out << (options->action == CheckOptions::Action::Help ? checkHelpText() : versionText(u"zendrell-check"));
        return 0;
    }
    const std::optional<std::vector<Scenario>> scenarios = readScenarios(options->scenarios, err);
    if (!scenarios)
        return BadArgumentsExitStatus;
    if (!options->codeAnywhere) {
        if (const auto outside = codeFileOutside(options->program)) {
            err << "zendrell-check: " << escapeControls(QFile::decodeName(options->program))
                << " cannot be run: its code file " << escapeControls(*outside)
                << " is outside the program file's folder (--code-anywhere reads it all the same)\n";
            err.flush();
            return BadArgumentsExitStatus;
        }
    }

    RunOptions run;
    run.codeFile = options->program;
    std::vector<ScenarioResult> results;
    int passed = 0;
    int failed = 0;
    for (const Scenario& scenario : *scenarios) {
        QStringList messages;
        const std::optional<ScenarioResult> result = checkScenario(scenario, run, messages);
        if (!result) {
            err << "zendrell-check: " << escapeControls(QFile::decodeName(options->program)) << " cannot be run: "
                << escapeControls(messages.join(QStringLiteral("; "))) << "\n";
            err.flush();
            return BadArgumentsExitStatus;
        }
        // A control character would be obeyed by a terminal: shown escaped.
        for (const QString& f : result->failures)
            out << escapeControls(f) << "\n";
        if (result->saysMessages) {
            for (const QString& m : result->messages)
                out << escapeControls(scenario.file + QStringLiteral(": the program said: ") + m) << "\n";
        }
        out.flush(); // each scenario's lines as it ends: a set of many runs a while
        passed += result->passed;
        failed += static_cast<int>(result->failures.size());
        results.push_back(*result);
    }
    out << passed << " passed, " << failed << " failed\n";
    out.flush();

    if (options->junit) {
        QString writeError;
        if (!writeJunit(*options->junit, QFile::decodeName(options->program), results, writeError)) {
            err << "zendrell-check: cannot write " << escapeControls(*options->junit) << ": " << writeError << "\n";
            err.flush();
            return BadArgumentsExitStatus;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace zendrell
