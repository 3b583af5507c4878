/*
 * Turns the text of a scenario script into steps in time order and a list of error messages.
 * parseScenario cuts off comments, checks each line's time and hands the remaining words to
 * readAction, which fills the step or says what is wrong. A faulty line adds its message and
 * reading goes on, so one pass can report several faults. The steps may then hold only part of the
 * script, so look at errors before using them.
 */
#include "scenario.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace zendrell::test {

namespace {

// The line without its comment: "#" at its start or after a blank.
QString withoutComment(const QString& line)
{
    // A "#" inside a word stays: "a#b" is kept whole, while "a #b" becomes "a". A log text
    // therefore can't hold a blank followed by "#".
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    return QString(line).remove(comment).trimmed();
}

// Seconds with at most three decimals, as milliseconds.
std::optional<std::int64_t> millisecondsOf(const QString& text)
{
    static const QRegularExpression seconds(QStringLiteral("^\\d+(\\.\\d{1,3})?$"));
    if (!seconds.match(text).hasMatch())
        return std::nullopt;
    // Rounded, not cut: 1.005 * 1000 may land just below 1005, and a plain cast would then give
    // 1004.
    return std::llround(text.toDouble() * 1000.0);
}

// Reads one "at" line's action after its time; returns what is wrong, or an
// empty text.
QString readAction(const QStringList& words, const QString& rest, ScenarioStep& step)
{
    using Kind = ScenarioStep::Kind;
    // value() gives an empty text when the word is missing, so a bare "at 1.5" ends up as an
    // unknown action instead of reading past the list.
    const QString& verb = words.value(0);
    if (verb == u"pins") {
        step.kind = Kind::Pins;
        step.pins = words.mid(1);
        return step.pins.isEmpty() ? QStringLiteral("'pins' needs PIN=LEVEL words, for example 15=1") : QString();
    }
    if (verb == u"clock") {
        step.kind = Kind::Clock;
        // The step is filled before the check; that does no harm, as parseScenario drops a step
        // whose action has an error.
        step.clock = QTime::fromString(words.value(1), QStringLiteral("HH:mm:ss"));
        return words.size() != 2 || !step.clock.isValid() ? QStringLiteral("'clock' needs a time HH:MM:SS") : QString();
    }
    if (verb != u"expect")
        return QStringLiteral("unknown action '%1': give pins, clock or expect").arg(verb);

    const QString& what = words.value(1);
    if (what == u"data") {
        step.kind = Kind::ExpectData;
        static const QRegularExpression bits(QStringLiteral("^[01]{8}$"));
        if (words.size() != 3 || !bits.match(words[2]).hasMatch())
            return QStringLiteral("'expect data' needs eight bits, bit 7 first, for example 00000011");
        // The pattern lets through exactly eight binary digits, so the number fits the byte:
        // "00000011" gives 3.
        step.data = static_cast<std::uint8_t>(words[2].toUInt(nullptr, 2));
        return {};
    }
    if (what == u"out") {
        step.kind = Kind::ExpectOut;
        bool ok = false;
        step.output = words.value(2).toInt(&ok);
        const QString& state = words.value(3);
        if (words.size() != 4 || !ok || step.output < 1 || step.output > 8 || (state != u"on" && state != u"off"))
            return QStringLiteral("'expect out' needs an output 1-8 and on or off, for example: expect out 2 on");
        step.on = state == u"on";
        return {};
    }
    if (what == u"log") {
        step.kind = Kind::ExpectLog;
        // The text as written, inner blanks included.
        static const QRegularExpression head(QStringLiteral("^\\s*expect\\s+log\\s+"));
        // Taken from rest because joining the words again would squeeze two blanks into one. With
        // no text after "log" the pattern doesn't match, and the word count below reports it.
        step.text = QString(rest).remove(head);
        return words.size() < 3 ? QStringLiteral("'expect log' needs the text of a log line") : QString();
    }
    if (what == u"sounds") {
        step.kind = Kind::ExpectSounds;
        bool ok = false;
        step.count = words.value(2).toInt(&ok);
        return words.size() != 3 || !ok || step.count < 0 ? QStringLiteral("'expect sounds' needs a count")
                                                           : QString();
    }
    return QStringLiteral("unknown expectation '%1': give data, out, log or sounds").arg(what);
}

} // namespace

QString ScenarioStep::expected() const
{
    switch (kind) {
    case Kind::ExpectData:
        return QStringLiteral("data %1").arg(dataBits(data));
    case Kind::ExpectOut:
        return QStringLiteral("out %1 %2").arg(output).arg(on ? QStringLiteral("on") : QStringLiteral("off"));
    case Kind::ExpectLog:
        return QStringLiteral("a log line '%1'").arg(text);
    case Kind::ExpectSounds:
        return QStringLiteral("%1 sounds started").arg(count);
    // Actions expect nothing and give an empty text.
    case Kind::Pins:
    case Kind::Clock:
        break;
    }
    return {};
}

std::optional<std::uint8_t> Scenario::initialData() const
{
    // Expectations of other kinds are passed over; only a change of pins or clock ends the search
    // early.
    for (const ScenarioStep& step : steps) {
        if (step.kind == ScenarioStep::Kind::Pins || step.kind == ScenarioStep::Kind::Clock)
            return std::nullopt;
        if (step.kind == ScenarioStep::Kind::ExpectData)
            return step.data;
    }
    return std::nullopt;
}

Scenario parseScenario(const QString& file, const QString& text)
{
    Scenario scenario;
    scenario.file = file;
    // "\r\n" comes first: with "\r" ahead of it, such a line end would count twice and the line
    // numbers in the messages would be wrong.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    std::int64_t lastMs = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = withoutComment(lines[i]);
        if (line.isEmpty())
            continue;
        auto fail = [&](const QString& what) {
            scenario.errors << QStringLiteral("%1:%2: %3").arg(file).arg(lineNumber).arg(what);
        };
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (words[0] == u"start") {
            const QDateTime start =
                QDateTime::fromString(words.mid(1).join(u' '), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!start.isValid())
                fail(QStringLiteral("'start' needs a date and time YYYY-MM-DD HH:MM:SS"));
            else if (scenario.start || !scenario.steps.empty())
                fail(QStringLiteral("'start' comes once, before the first 'at' line"));
            else
                scenario.start = start;
            continue;
        }
        if (words[0] != u"at") {
            fail(QStringLiteral("a line begins with 'at SECONDS' or 'start'"));
            continue;
        }
        const auto atMs = millisecondsOf(words.value(1));
        if (!atMs) {
            fail(QStringLiteral("'%1' is no time in seconds, such as 1.5").arg(words.value(1)));
            continue;
        }
        // Equal times are allowed, and such steps keep the order of their lines.
        if (*atMs < lastMs) {
            fail(QStringLiteral("the times go back: %1 after a later line").arg(words[1]));
            continue;
        }
        // Moved on even if the action below proves wrong, but not by a refused time: after 2.0 and
        // a refused 1.0, a 1.5 is refused as well.
        lastMs = *atMs;
        ScenarioStep step;
        step.line = lineNumber;
        step.atMs = *atMs;
        static const QRegularExpression atHead(QStringLiteral("^at\\s+\\S+\\s+"));
        const QString error = readAction(words.mid(2), QString(line).remove(atHead), step);
        if (!error.isEmpty())
            fail(error);
        else
            scenario.steps.push_back(step);
    }
    // Without this an empty script would pass as one that has nothing to check. Earlier errors
    // already explain missing steps.
    if (scenario.steps.empty() && scenario.errors.isEmpty())
        scenario.errors << QStringLiteral("%1: no 'at' line").arg(file);
    return scenario;
}

Scenario readScenario(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Scenario s;
        s.file = path;
        s.errors << QStringLiteral("%1: cannot be read: %2").arg(path, f.errorString());
        return s;
    }
    return parseScenario(path, QString::fromUtf8(f.readAll()));
}

QString dataBits(std::uint8_t data)
{
    // Base 2, filled with zeros to eight digits; unfilled, 3 would read "11", which "expect data"
    // doesn't accept.
    return QStringLiteral("%1").arg(data, 8, 2, QLatin1Char('0'));
}

} // namespace zendrell::test
