/*
 * Turns the text of a scenario into time-ordered steps and a list of errors. Each line loses its
 * comment, gives its time and optional limit, and passes the remaining words to readAction(),
 * which hands expectations on to readExpectation(). Both return an error text, empty when all is
 * well, and only lines without an error become steps. A wrong line does not end the parse, so
 * callers must look at the errors before they trust the steps.
 */
#include "scenario.h"

#include "base/input_pins.h"
#include "engine/point_map.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace zendrell {

namespace {

// A scenario file is small; a larger one is a mistake (a log, a binary).
constexpr qint64 MaxScenarioBytes = 4 * 1024 * 1024;
// The latest moment a scenario may name: idle time is jumped, but a program
// that keeps ticking (a flasher) plays every tick, so a moment years away
// would play for hours.
constexpr std::int64_t MaxScenarioMs = std::int64_t{7} * 24 * 3600 * 1000;
// The largest count a counter can reach: its preset is at most 65535.
constexpr std::int64_t MaxCount = 65535;

// The line without its comment: "#" at its start or after a blank.
QString withoutComment(const QString& line)
{
    // A "#" inside a word stays, but one after a blank cuts even a log text: "expect log Pump #2"
    // becomes "expect log Pump".
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    return QString(line).remove(comment).trimmed();
}

// The line's text after its first `n` words, inner blanks kept.
QString afterWords(const QString& line, int n)
{
    // With n = 2, "at 1.5 expect log a  b" gives "expect log a  b". A line with nothing after its
    // first n words gives an empty text.
    const QRegularExpression head(QStringLiteral("^(\\S+\\s+){%1}").arg(n));
    const QRegularExpressionMatch m = head.match(line);
    return m.hasMatch() ? line.mid(m.capturedEnd()) : QString();
}

// Seconds with at most three decimals, as milliseconds.
std::optional<std::int64_t> millisecondsOf(const QString& text)
{
    // The nine-digit limit keeps the result far inside 64 bits; signs, exponents and a bare "1."
    // are refused.
    static const QRegularExpression seconds(QStringLiteral("^\\d{1,9}(\\.\\d{1,3})?$"));
    if (!seconds.match(text).hasMatch())
        return std::nullopt;
    // Rounded, not cut: most decimal fractions are not exact in a double, and cutting could lose a
    // millisecond.
    return std::llround(text.toDouble() * 1000.0);
}

// The points a rule reads something from: the real inputs, the outputs and
// latches read back, the timers, the counters, the events and the flasher.
// The others (41-44, 51-55, 91 and the unmapped numbers) always read off.
bool isReadablePoint(int n)
{
    if (!isMappedPoint(n))
        return false;
    // The kind RealInput alone does not settle it, so a point of that kind must also lie within
    // the real inputs' range.
    return pointKind(n).read != PointRead::RealInput || n <= points::RealIo.last;
}

// Only the exact lower-case words count; with any other word `on` keeps its value.
bool readOnOff(const QString& word, bool& on)
{
    if (word != u"on" && word != u"off")
        return false;
    on = word == u"on";
    return true;
}

// Reads an expectation from the words after "expect"; returns what is
// wrong, or an empty text. `rest` is the line after "expect".
QString readExpectation(const QStringList& words, const QString& rest, Expectation& e)
{
    using Kind = Expectation::Kind;
    // value() gives an empty text when the word is missing, so a bare "expect" ends at the
    // unknown-expectation message instead of reading past the list.
    const QString& what = words.value(0);
    if (what == u"data") {
        e.kind = Kind::Data;
        static const QRegularExpression bits(QStringLiteral("^[01]{8}$"));
        if (words.size() != 2 || !bits.match(words[1]).hasMatch())
            return QStringLiteral("'expect data' needs eight bits, bit 7 first, for example 00000011");
        // The leftmost digit becomes bit 7, so "00000011" is stored as 3.
        e.data = static_cast<std::uint8_t>(words[1].toUInt(nullptr, 2));
        return {};
    }
    if (what == u"out") {
        e.kind = Kind::Out;
        bool ok = false;
        e.number = words.value(1).toInt(&ok);
        // The word count is tested first, so words[2] is read only when it exists.
        if (words.size() != 3 || !ok || e.number < 1 || e.number > 8 || !readOnOff(words[2], e.on))
            return QStringLiteral("'expect out' needs an output 1-8 and on or off, for example: expect out 2 on");
        return {};
    }
    if (what == u"input") {
        e.kind = Kind::Input;
        bool ok = false;
        e.number = words.value(1).toInt(&ok);
        if (words.size() != 3 || !ok || !readOnOff(words[2], e.on))
            return QStringLiteral("'expect input' needs a point and on or off, for example: expect input 9 on");
        // Tested after the form, so a well-formed line with an unusable point gets a message of
        // its own.
        if (!isReadablePoint(e.number))
            return QStringLiteral("input %1 can never be checked: give 1-15, 21-24, 31-34, 61-68, 71-78 or 99")
                .arg(words[1]);
        return {};
    }
    if (what == u"count") {
        e.kind = Kind::Count;
        bool numberOk = false;
        bool countOk = false;
        e.number = words.value(1).toInt(&numberOk);
        e.count = words.value(2).toLongLong(&countOk);
        if (words.size() != 3 || !numberOk || !countOk)
            return QStringLiteral("'expect count' needs a counter and a count, for example: expect count 31 5");
        if (pointKind(e.number).read != PointRead::CounterDone)
            return QStringLiteral("count %1 can never be checked: the counters are 31-34").arg(words[1]);
        if (e.count < 0 || e.count > MaxCount)
            return QStringLiteral("a count of %1 can never be reached: counts run from 0 to %2").arg(words[2]).arg(MaxCount);
        return {};
    }
    if (what == u"log") {
        e.kind = Kind::Log;
        e.text = afterWords(rest, 1); // the text as written, inner blanks included
        return words.size() < 2 ? QStringLiteral("'expect log' needs the text of a log line") : QString();
    }
    if (what == u"sounds") {
        e.kind = Kind::Sounds;
        bool ok = false;
        e.count = words.value(1).toLongLong(&ok);
        return words.size() != 2 || !ok || e.count < 0 ? QStringLiteral("'expect sounds' needs a count") : QString();
    }
    return QStringLiteral("unknown expectation '%1': give data, out, input, count, log or sounds").arg(what);
}

// Reads one line's action after its time (and "within"); returns what is
// wrong, or an empty text. `rest` is the line from the action on.
QString readAction(const QStringList& words, const QString& rest, ScenarioStep& step)
{
    using Kind = ScenarioStep::Kind;
    const QString& verb = words.value(0);
    // Relies on parseScenario() setting withinMs before the action is read.
    if (step.withinMs && verb != u"expect")
        return QStringLiteral("'within' is followed by an expectation, for example: within 2.0 expect out 1 on");
    if (verb == u"pins") {
        step.kind = Kind::Pins;
        if (words.size() < 2)
            return QStringLiteral("'pins' needs PIN=LEVEL words, for example 15=1");
        for (const QString& setting : words.mid(1)) {
            static const QRegularExpression form(QStringLiteral("^(\\d+)=([01])$"));
            const QRegularExpressionMatch m = form.match(setting);
            if (!m.hasMatch())
                return QStringLiteral("'%1' is not PIN=LEVEL (for example 15=1 or 11=0)").arg(setting);
            const int pin = m.captured(1).toInt();
            // The text is compared with the number to refuse leading zeros: "015" reads as 15 but
            // is not written "15".
            if (!inputPinAt(pin) || m.captured(1) != QString::number(pin))
                return QStringLiteral("'%1': pin %2 is not an input pin (10, 11, 12, 13 or 15)").arg(setting, m.captured(1));
            // Kept in the order written, which is also the order the player sets them in.
            step.pins.emplace_back(pin, m.captured(2) == u"1");
        }
        return {};
    }
    if (verb == u"clock") {
        step.kind = Kind::Clock;
        if (words.size() == 3) {
            const QDate date = QDate::fromString(words[1], QStringLiteral("yyyy-MM-dd"));
            // An invalid date leaves clockDate empty, and the form check below then refuses the
            // line.
            if (date.isValid())
                step.clockDate = date;
        }
        // The time is the last word in both forms. Without a date clockDate stays empty, and the
        // player keeps the day its clock shows.
        step.clockTime = QTime::fromString(words.value(words.size() - 1), QStringLiteral("HH:mm:ss"));
        const bool formOk = words.size() == 2 || (words.size() == 3 && step.clockDate);
        return !formOk || !step.clockTime.isValid()
                   ? QStringLiteral("'clock' needs a time HH:MM:SS, or a date and time YYYY-MM-DD HH:MM:SS")
                   : QString();
    }
    if (verb != u"expect")
        return QStringLiteral("unknown action '%1': give pins, clock, expect or within").arg(verb);
    step.kind = Kind::Expect;
    // The word "expect" is dropped from both the word list and the text, so the two still begin at
    // the same place.
    return readExpectation(words.mid(1), afterWords(rest, 1), step.expect);
}

} // namespace

// Uses the wording that readExpectation() accepts, so a new kind needs its case in both.
QString Expectation::describe() const
{
    const QString onOff = on ? QStringLiteral("on") : QStringLiteral("off");
    switch (kind) {
    case Kind::Data:
        return QStringLiteral("data %1").arg(dataBits(data));
    case Kind::Out:
        return QStringLiteral("out %1 %2").arg(number).arg(onOff);
    case Kind::Input:
        return QStringLiteral("input %1 %2").arg(number).arg(onOff);
    case Kind::Count:
        return QStringLiteral("count %1 %2").arg(number).arg(count);
    case Kind::Log:
        return QStringLiteral("log %1").arg(text);
    case Kind::Sounds:
        return QStringLiteral("sounds %1").arg(count);
    }
    return {};
}

QDateTime Scenario::startTime() const
{
    return start.value_or(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
}

int Scenario::expectationCount() const
{
    int n = 0;
    for (const ScenarioStep& step : steps)
        n += step.kind == ScenarioStep::Kind::Expect ? 1 : 0;
    return n;
}

std::optional<std::uint8_t> Scenario::initialData() const
{
    // Expectations of other kinds, and data with a "within", are passed over. "expect out 1 on"
    // followed by "expect data 00000011" gives 3; a "pins" line ahead of them gives nothing.
    for (const ScenarioStep& step : steps) {
        if (step.kind != ScenarioStep::Kind::Expect)
            return std::nullopt;
        if (step.expect.kind == Expectation::Kind::Data && !step.withinMs)
            return step.expect.data;
    }
    return std::nullopt;
}

Scenario parseScenario(const QString& file, const QString& text)
{
    Scenario scenario;
    scenario.file = file;
    // "\r\n" comes first so that a Windows line end splits once; otherwise it would count as two
    // lines and the line numbers in the messages would be wrong.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Starts at 0, so a "within" on the first line counts from the start of the run.
    std::int64_t lastMs = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        const QString line = withoutComment(lines[i]);
        if (line.isEmpty())
            continue;
        auto fail = [&](const QString& what) {
            scenario.errors << QStringLiteral("%1:%2: %3").arg(file).arg(lineNumber).arg(what);
        };
        // The line is trimmed and not empty here, so words[0] exists and is not blank.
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
        ScenarioStep step;
        step.line = lineNumber;
        int used = 0; // the words before the action
        if (words[0] == u"at") {
            const auto atMs = millisecondsOf(words.value(1));
            if (!atMs) {
                fail(QStringLiteral("'%1' is no time in seconds, such as 1.5").arg(words.value(1)));
                continue;
            }
            if (*atMs > MaxScenarioMs) {
                fail(QStringLiteral("'at %1' is too late: a scenario's moments go up to %2 s (a week)")
                         .arg(words[1]).arg(MaxScenarioMs / 1000));
                continue;
            }
            // Equal times are allowed and keep their written order. The player walks the steps
            // front to back by time, so a step that went back would come late.
            if (*atMs < lastMs) {
                fail(QStringLiteral("the times go back: %1 after a later line").arg(words[1]));
                continue;
            }
            step.atMs = *atMs;
            used = 2;
        } else if (words[0] == u"within") {
            // From the time of the line before.
            step.atMs = lastMs;
        } else {
            fail(QStringLiteral("a line begins with 'at SECONDS', 'within SECONDS' or 'start'"));
            continue;
        }
        // Serves both forms: "within 2.0 expect ..." arrives with used = 0 and leaves with 2, "at
        // 1 within 2.0 expect ..." goes from 2 to 4.
        if (words.value(used) == u"within") {
            const auto limit = millisecondsOf(words.value(used + 1));
            if (!limit || *limit == 0) {
                fail(QStringLiteral("'within' needs a time limit in seconds above 0, such as 2.0"));
                continue;
            }
            // The limit counts from the step's own time, so the end of the wait must also lie
            // within the week.
            if (step.atMs + *limit > MaxScenarioMs) {
                fail(QStringLiteral("'within %1' ends too late: a scenario's moments go up to %2 s (a week)")
                         .arg(words[used + 1]).arg(MaxScenarioMs / 1000));
                continue;
            }
            step.withinMs = limit;
            used += 2;
        }
        // Set before the action is read, so a mistake there does not shift the lines that follow.
        // It is the step's start, not its deadline: after "at 1 within 2.0 ...", a line "within 3
        // ..." runs from 1 s to 4 s.
        lastMs = step.atMs;
        const QString error = readAction(words.mid(used), afterWords(line, used), step);
        if (!error.isEmpty())
            fail(error);
        else
            scenario.steps.push_back(step);
    }
    // Added only when nothing else was reported, as for an empty file or one with just a "start"
    // line.
    if (scenario.steps.empty() && scenario.errors.isEmpty())
        scenario.errors << QStringLiteral("%1: no 'at' line").arg(file);
    return scenario;
}

Scenario readScenario(const QString& path)
{
    QFile f(path);
    // A failed read comes back as a scenario with one error and no steps, so callers handle it
    // like a parse error.
    auto unreadable = [&](const QString& why) {
        Scenario s;
        s.file = path;
        s.errors << QStringLiteral("%1: cannot be read: %2").arg(path, why);
        return s;
    };
    if (!f.open(QIODevice::ReadOnly))
        return unreadable(f.errorString());
    // One byte more than the limit is enough to tell that a file is too large without loading all
    // of it.
    const QByteArray bytes = f.read(MaxScenarioBytes + 1);
    if (bytes.size() > MaxScenarioBytes)
        return unreadable(QStringLiteral("larger than %1 bytes").arg(MaxScenarioBytes));
    return parseScenario(path, QString::fromUtf8(bytes));
}

QString dataBits(std::uint8_t data)
{
    return QStringLiteral("%1").arg(data, 8, 2, QLatin1Char('0'));
}

QString secondsText(std::int64_t ms)
{
    QString text = QString::number(static_cast<double>(ms) / 1000.0, 'f', 3);
    // Zeros go until one decimal is left: 700 gives "0.700" and then "0.7", while 1000 stops at
    // "1.0".
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

} // namespace zendrell
