/*
 * Plays a list of scenarios against one controller program and reports which expectations were
 * met. The arguments are parsed first, then every scenario is read, and only then is the program
 * run, once per scenario, through the same runHeadless() that the runner uses. Each run's messages
 * are caught in a string, and its outcome becomes a ScenarioResult. The results feed the printed
 * lines, the totals, the optional JUnit file and the exit status.
 */
#include "scenario_check.h"

#include "app/zendrell-run/headless_runner.h"
#include "cli/command_line.h"
#include "scenario/scenario_player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <optional>

namespace zendrell {

namespace {

// For Help and Version the action is all that counts; the files may be missing then.
struct CheckOptions {
    QByteArray program; // as the system gave it
    QStringList scenarios;
    std::optional<QString> junit;
    enum class Action { Check, Help, Version };
    Action action = Action::Check;
};

// Sorts the arguments into options and files first and judges the files after the loop, so options
// may stand before, between or after them. On refusal it returns nullopt with the reason in error.
std::optional<CheckOptions> parseCheckArguments(const QByteArrayList& args, QString& error)
{
    CheckOptions options;
    QStringList texts;
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);
    // Indexes are kept instead of names because the program is taken from args as raw bytes, while
    // the scenarios are taken from the decoded texts.
    QList<qsizetype> files; // the indexes of the file arguments
    bool optionsEnded = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& a = texts[i];
        if (optionsEnded || !looksLikeOption(a)) {
            files << i;
            continue;
        }
        if (const StandardOption standard = standardOption(a); standard != StandardOption::None) {
            options.action = standard == StandardOption::Help ? CheckOptions::Action::Help : CheckOptions::Action::Version;
            return options;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        std::optional<QString> value;
        // A missing value and an empty one are refused alike, since the report needs a path to be
        // written to. If the option is repeated, the last one counts.
        if (takeOptionValue(texts, i, u"--junit", value)) {
            if (!value || value->isEmpty()) {
                error = QStringLiteral("option '--junit' needs a file name");
                return std::nullopt;
            }
            options.junit = value;
            continue;
        }
        error = unrecognizedOption(a);
        return std::nullopt;
    }
    // No file at all gives the first text, a single file the second. A lone scenario also gets the
    // second, because the name's ending is checked only afterwards.
    if (files.size() < 2) {
        error = files.isEmpty() ? QStringLiteral("no program file: give PROGRAM.prg and a scenario")
                                : QStringLiteral("no scenario: give one or more after the program file");
        return std::nullopt;
    }
    options.program = args[files[0]];
    // The ending matters beyond this check: it is also what makes runHeadless() load the file as a
    // program and not as plain code.
    if (!isProgramFileName(options.program)) {
        error = QStringLiteral("'%1' is no controller program file: its name ends in .prg").arg(texts[files[0]]);
        return std::nullopt;
    }
    for (qsizetype n = 1; n < files.size(); ++n)
        options.scenarios << texts[files[n]];
    return options;
}

// One scenario's result, for the report.
struct ScenarioResult {
    QString file;
    // Expectations met, not scenarios.
    int passed = 0;
    QStringList failures; // "FILE:LINE: at T s expected ..."
    QStringList messages; // what the run said on its boxes
    double seconds = 0;   // real time
};

// Writes the report through QSaveFile, which puts the new content in place only at commit(). After
// an earlier failure, a report already at that path stays as it was.
bool writeJunit(const QString& path, const QString& program, const std::vector<ScenarioResult>& results,
                QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    int failures = 0;
    double seconds = 0;
    for (const ScenarioResult& r : results) {
        // Counts scenarios that failed, not unmet expectations: two scenarios, one with three
        // failures and one with none, give tests 2 and failures 1. Each of the three still gets
        // its own element below.
        failures += r.failures.isEmpty() ? 0 : 1;
        seconds += r.seconds;
    }
    // Seconds with three decimals: 1.23456 becomes "1.235".
    const QString time = QString::number(seconds, 'f', 3);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("zendrell-check"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(results.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("time"), time);
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), program);
    xml.writeAttribute(QStringLiteral("tests"), QString::number(results.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("time"), time);
    const QString className = QFileInfo(program).fileName();
    for (const ScenarioResult& r : results) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("classname"), className);
        xml.writeAttribute(QStringLiteral("name"), r.file);
        xml.writeAttribute(QStringLiteral("time"), QString::number(r.seconds, 'f', 3));
        for (const QString& failure : r.failures) {
            xml.writeStartElement(QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), failure);
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("expectation"));
            xml.writeCharacters(failure);
            xml.writeEndElement();
        }
        // Messages are added for passed scenarios too, but the element is left out when there are
        // none.
        if (!r.messages.isEmpty())
            xml.writeTextElement(QStringLiteral("system-err"), r.messages.join(u'\n') + u'\n');
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // commit() is not reached when the writer has already failed, so a half-written report never
    // replaces a good one.
    if (xml.hasError() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString checkHelpText()
{
    return QStringLiteral(
        "Usage: zendrell-check [--junit FILE] PROGRAM.prg SCENARIO...\n"
        "Check a controller program against scenarios, in simulated time.\n"
        "\n"
        "Each scenario is played against the program as zendrell-run runs it, on a\n"
        "simulated port of its own and a simulated clock: a scenario of a day takes\n"
        "seconds. Each unmet expectation prints one line, FILE:LINE: at T s expected\n"
        "..., saw ...; then a summary line, N passed, N failed (expectations).\n"
        "\n"
        "      --junit FILE  also write the results as JUnit XML: a test case per\n"
        "                    scenario, a failure per unmet expectation\n"
        "  -h, --help        display this help and exit\n"
        "      --version     output version information and exit\n"
        "\n"
        "The scenario language is described in Zendrell's guide and in\n"
        "zendrell-check(1).\n"
        "\n"
        "Exit status: 0 every expectation met, 1 an expectation unmet, 2 bad\n"
        "arguments, a scenario that does not parse or a program that does not load.\n");
}

// Returns 0 when nothing failed, 1 when something did, and BadArgumentsExitStatus when the check
// could not be carried out or its report not written. Results go to out, reasons for giving up go
// to err.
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

    // Every scenario is read before any runs: a mistake in one is told at
    // once, with its line and why, and nothing is checked.
    std::vector<Scenario> scenarios;
    QStringList mistakes;
    // The loop does not stop at the first faulty scenario, so the mistakes of all of them are
    // listed in one go.
    for (const QString& path : options->scenarios) {
        scenarios.push_back(readScenario(path));
        mistakes << scenarios.back().errors;
    }
    if (!mistakes.isEmpty()) {
        for (const QString& m : mistakes)
            err << "zendrell-check: " << m << "\n";
        err.flush();
        return BadArgumentsExitStatus;
    }

    RunOptions run;
    // Only the file is set. The other options keep their defaults for every scenario.
    run.codeFile = options->program;
    std::vector<ScenarioResult> results;
    int passed = 0;
    int failed = 0;
    for (const Scenario& scenario : scenarios) {
        QString said;
        QTextStream saidStream(&said);
        // New for each scenario, because the dialogs remember that a message was shown; a shared
        // object would carry one scenario's failure into the next. The string and its stream are
        // declared first so that they outlive the dialogs writing to them.
        StreamDialogs dialogs(saidStream);
        ScenarioPlayer player(scenario, dialogs);
        QElapsedTimer real;
        real.start();
        // A program that cannot be loaded never reaches its Run.
        bool started = false;
        RunHooks hooks;
        // runHeadless() returns 1 both for a program that does not load and for a run that showed
        // a message; this flag tells the two apart.
        hooks.runStarting = [&] { started = true; };
        const ScenarioOutcome outcome =
            player.play([&](Session& session) { return runHeadless(session, dialogs, run, hooks); });
        saidStream.flush();
        // The runner's own messages, without its name.
        QStringList messages = said.split(u'\n', Qt::SkipEmptyParts);
        for (QString& m : messages) {
            // 14 is the length of "zendrell-run: ", including the space.
            if (m.startsWith(QStringLiteral("zendrell-run: ")))
                m.remove(0, 14);
        }
        // Gives up on the whole check, since the remaining scenarios would use the same program.
        // No summary and no JUnit file follow.
        if (!started) {
            err << "zendrell-check: " << QFile::decodeName(options->program) << " cannot be run: "
                << messages.join(QStringLiteral("; ")) << "\n";
            err.flush();
            return BadArgumentsExitStatus;
        }
        ScenarioResult result;
        result.file = scenario.file;
        result.passed = outcome.passed;
        result.messages = messages;
        // Failure 12 lines into pump.txt starts with "pump.txt:12: ", the form many editors can
        // jump to.
        for (const ScenarioFailure& f : outcome.failures)
            result.failures << QStringLiteral("%1:%2: %3").arg(scenario.file).arg(f.line).arg(f.text);
        // A run that failed (an error in a rule) fails the scenario even
        // when no expectation was left to say so.
        if (outcome.exitCode != 0 && result.failures.isEmpty())
            result.failures << QStringLiteral("%1: the run ended with exit status %2").arg(scenario.file).arg(outcome.exitCode);
        // Real time from before the program was loaded, not the scenario's simulated time:
        // 1500000000 ns gives 1.5.
        result.seconds = static_cast<double>(real.nsecsElapsed()) / 1e9;
        for (const QString& f : result.failures)
            out << f << "\n";
        // The messages help explain a run that failed or stopped before the scenario was done with
        // it. In other cases they appear only in the JUnit file.
        if (outcome.exitCode != 0 || outcome.endedByItself) {
            for (const QString& m : messages)
                out << scenario.file << ": the program said: " << m << "\n";
        }
        out.flush(); // each scenario's lines as it ends: a set of many runs a while
        passed += result.passed;
        // Includes the entry added above for a bad exit status, so a failed run can never end in
        // "0 failed" and status 0.
        failed += static_cast<int>(result.failures.size());
        results.push_back(result);
    }
    out << passed << " passed, " << failed << " failed\n";
    out.flush();

    if (options->junit) {
        QString writeError;
        // Done after the summary is printed, so the results are seen even if the file cannot be
        // written. That failure sets the exit status, whatever the scenarios gave.
        if (!writeJunit(*options->junit, QFile::decodeName(options->program), results, writeError)) {
            err << "zendrell-check: cannot write " << *options->junit << ": " << writeError << "\n";
            err.flush();
            return BadArgumentsExitStatus;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace zendrell
