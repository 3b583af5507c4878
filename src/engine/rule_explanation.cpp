/*
 * Explains what a rule does with the values the controller holds now, without taking any real
 * step. explainRule splits the lower-cased line and runs evaluateRule with ExplainSteps, which
 * looks up operands through heldValue, records each step in the RuleExplanation and notes how the
 * rule ends. explainProgram does this for each line of the code and adds the value last driven
 * there. text, operandName and targetName later turn the record into words, using the tokens that
 * explainRule moves into it after the walk.
 */
#include "rule_explanation.h"

#include "controller.h"
#include "rule_steps.h"

namespace zendrell {

namespace {

// What a point reads now, as the scan would read it, from what the controller
// holds: a real input is taken from the inputs as last read, not from the port.
bool heldValue(const Controller& c, const Token& t)
{
    if (!t.converts)
        return false;
    const PointKind& p = t.point;
    switch (p.read) {
    case PointRead::Flasher:
        return c.flasherOn();
    case PointRead::OutputValue:
        return c.state().outputValues[p.index];
    case PointRead::TimerDone:
        return c.timers().done(p.index);
    case PointRead::CounterDone:
        return c.counters().done(p.index);
    case PointRead::DateEvent:
        return c.dateFlag(p.index);
    case PointRead::DailyEvent:
        return c.dailyFlag(p.index);
    case PointRead::RealInput:
        break;
    }
    // The mask must be tested for above 0 first: -1 has all its bits set and would match whichever
    // input is on.
    return t.inputMask > 0 && (c.state().inputBits & t.inputMask) != 0;
}

// The evaluation steps on the held points, recording each one. It follows the
// scan's steps to the letter: once Run would stop on a number, nothing more
// is read or driven.
class ExplainSteps {
public:
    using Value = bool;

    ExplainSteps(const Controller& c, const SplitResult& split, qsizetype lineEnd, RuleExplanation& out)
        : c_(c), split_(split), lineEnd_(lineEnd), out_(out) {}

    bool begin()
    {
        done_ = false;
        return true;
    }
    // A stop ends the evaluation just as a normal finish does; the two flags stay apart so that
    // later calls do not overwrite the Stops ending.
    bool done() const { return done_ || stopped_; }
    void beginStep() {}
    void finish() { done_ = true; }

    bool andInput(bool v, const Token& t, std::size_t at)
    {
        // An empty step list marks the first operand, so the explanation must start without steps.
        // The running value starts on, and on and x is x, which lets the first operand be joined
        // like the others.
        const bool first = out_.steps.empty();
        return step(first ? StepJoin::First : StepJoin::And, t, at, v, false, [v](bool x) { return v && x; });
    }
    bool andNotInput(bool v, const Token& t, std::size_t at)
    {
        const bool first = out_.steps.empty();
        return step(first ? StepJoin::FirstNot : StepJoin::AndNot, t, at, v, true, [v](bool x) { return v && x; });
    }
    bool orInput(bool v, const Token& t, std::size_t at)
    {
        // An "or" operand matters only while the value is off, hence !v as the condition for
        // reading it.
        return step(StepJoin::Or, t, at, !v, false, [v](bool x) { return v || x; });
    }
    bool orNotInput(bool v, const Token& t, std::size_t at)
    {
        return step(StepJoin::OrNot, t, at, !v, true, [v](bool x) { return v || x; });
    }

    void drive(const Token& t, std::size_t at, bool v)
    {
        // The target is noted before the check for a stop, so a rule that has already stopped can
        // still name what it would have driven.
        out_.hasTarget = true;
        out_.target = at;
        out_.targetSpan = span(at);
        out_.targetNumber = t.number;
        // A target that does not convert gets the family Nothing, which makes targetName fall back
        // to the text as written.
        out_.targetFamily = t.converts ? t.point.drive : PointDrive::Nothing;
        nextWord_ = at + 1;
        if (stopped_)
            return;
        if (!t.converts) {
            stop();
            return;
        }
        // The value is driven whether on or off; driven stays empty only when the rule does not
        // get this far.
        out_.driven = v;
        out_.end = RuleEnd::Drives;
    }
    void notBeforeOut(std::size_t at)
    {
        if (!stopped_)
            out_.end = RuleEnd::NotOut;
        nextWord_ = at + 1;
        finish();
    }
    void stuck(std::size_t)
    {
        if (!stopped_)
            out_.end = RuleEnd::Stuck;
        finish();
    }

private:
    // One step: `reads` says whether the running value leaves it open (the
    // scan reads the operand only then), `inverted` whether "not" flips it.
    template <class Combine>
    bool step(StepJoin join, const Token& t, std::size_t at, bool reads, bool inverted, Combine combine)
    {
        ExplainedStep s;
        s.join = join;
        // The step begins right after the operand before it, so its words include the joining
        // "and", "or" and "not".
        s.firstToken = nextWord_;
        s.operand = at;
        s.operandSpan = span(at);
        s.converts = t.converts;
        s.number = t.number;
        s.family = t.point.read;
        // The held value is recorded even for an operand the scan skips, so that it can still be
        // shown.
        s.value = heldValue(c_, t);
        // Set before stop() is called, so the operand that stops Run counts as read while those
        // after it do not.
        s.read = reads && !stopped_;
        if (s.read && !t.converts)
            stop();
        // The scan reads off from a number it stops on, and from any point
        // once it has stopped; an operand it does not read changes nothing.
        const bool operand = stopped_ ? false : s.value;
        // The held value may be combined even when the scan skips the operand: off and x stays
        // off, and on or x stays on.
        s.result = combine(inverted ? !operand : operand);
        nextWord_ = at + 1;
        out_.steps.push_back(s);
        return s.result;
    }

    void stop()
    {
        stopped_ = true;
        out_.end = RuleEnd::Stops;
        out_.driven.reset();
    }

    TextSpan span(std::size_t at) const
    {
        // An operand missing at the end of the line has no token, so it gets an empty span there.
        return at < split_.spans.size() ? split_.spans[at] : TextSpan{lineEnd_, 0};
    }

    // The split and the explanation are borrowed from explainRule and must stay in place until the
    // evaluation is over.
    const Controller& c_;
    const SplitResult& split_;
    qsizetype lineEnd_;
    RuleExplanation& out_;
    std::size_t nextWord_ = 0;
    bool done_ = false;
    bool stopped_ = false;
};

QString onOff(bool v)
{
    return v ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

QString driveFamilyName(PointDrive drive)
{
    switch (drive) {
    case PointDrive::RealOutput:
    case PointDrive::EchoedOutput:
        return QStringLiteral("output");
    case PointDrive::Latch:
        return QStringLiteral("latch");
    case PointDrive::Timer:
        return QStringLiteral("timer");
    case PointDrive::Counter:
        return QStringLiteral("counter");
    case PointDrive::CounterReset:
        return QStringLiteral("reset");
    case PointDrive::Message:
        return QStringLiteral("message");
    case PointDrive::Sound:
        return QStringLiteral("sound");
    case PointDrive::Nothing:
        break;
    }
    return {};
}

QString operandName(const ExplainedStep& step, const RuleExplanation& rule)
{
    // The index of a missing operand can lie past the tokens, which gives an empty name.
    const QString written = step.operand < rule.tokens.size() ? rule.tokens[step.operand].text : QString();
    if (!step.converts)
        return written;
    // The step keeps only the number and the family, so the index within the family is looked up
    // again.
    const PointKind p = pointKind(step.number);
    switch (step.family) {
    case PointRead::Flasher:
        return QStringLiteral("flasher");
    case PointRead::OutputValue:
        // Outputs and latches share one read family, and the number tells them apart: 6 is "output
        // 6", 9 is "latch 9".
        return (step.number <= 8 ? QStringLiteral("output %1") : QStringLiteral("latch %1")).arg(step.number);
    case PointRead::TimerDone:
        return QStringLiteral("timer %1").arg(p.index);
    case PointRead::CounterDone:
        return QStringLiteral("counter %1").arg(p.index);
    case PointRead::DateEvent:
        return QStringLiteral("date event %1").arg(p.index);
    case PointRead::DailyEvent:
        return QStringLiteral("daily event %1").arg(p.index);
    case PointRead::RealInput:
        break;
    }
    // The written text is used because the text, not the number, decides which real input is read.
    return QStringLiteral("input ") + written;
}

// Outputs and latches are named by their point number, but timers, counters, resets and messages
// by their index within the family.
QString targetName(const RuleExplanation& rule)
{
    const PointKind p = pointKind(rule.targetNumber);
    switch (rule.targetFamily) {
    case PointDrive::RealOutput:
    case PointDrive::EchoedOutput:
    case PointDrive::Latch:
        return driveFamilyName(rule.targetFamily) + QLatin1Char(' ') + QString::number(rule.targetNumber);
    case PointDrive::Timer:
    case PointDrive::Counter:
    case PointDrive::CounterReset:
    case PointDrive::Message:
        return driveFamilyName(rule.targetFamily) + QLatin1Char(' ') + QString::number(p.index);
    case PointDrive::Sound:
        return QStringLiteral("sound");
    case PointDrive::Nothing:
        break;
    }
    const QString written = rule.target < rule.tokens.size() ? rule.tokens[rule.target].text : QString();
    return QStringLiteral("point ") + written;
}

RuleExplanation explainRule(const QString& line, const Controller& controller)
{
    RuleExplanation e;
    e.kind = lineKind(line);
    if (e.kind != LineKind::Rule)
        return e;
    // Run lower-cases the code before it splits a line.
    const QString lower = lowerAscii(line);
    SplitResult split = splitRule(lower, [] { return true; });
    if (split.badToken) {
        // The tokens are left empty here, so text() handles this ending before it looks at any
        // steps.
        e.end = RuleEnd::LineError;
        return e;
    }
    ExplainSteps steps(controller, split, lower.size(), e);
    evaluateRule(split.tokens, steps);
    // Moved only after the evaluation, because the steps object refers to split and looks up spans
    // in it while it runs.
    e.tokens = std::move(split.tokens);
    e.spans = std::move(split.spans);
    return e;
}

std::vector<RuleExplanation> explainProgram(const Controller& controller)
{
    const QStringList lines = codeLines(controller.setup().code.text());
    std::vector<RuleExplanation> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out.push_back(explainRule(lines[i], controller));
        // The last driven value is kept by line index, so comments and short lines get an entry
        // too and entry i remains line i.
        out.back().lastDriven = controller.lastDriven(static_cast<std::size_t>(i));
    }
    return out;
}

QString RuleExplanation::text() const
{
    const QString arrow = QStringLiteral(" \u2192 ");
    // Joins the words from one token to another, both included. Empty tokens from repeated blanks
    // are left out, and an end past the last token is cut off.
    auto words = [this](std::size_t from, std::size_t to) {
        QStringList w;
        for (std::size_t i = from; i <= to && i < tokens.size(); ++i)
            if (!tokens[i].text.isEmpty())
                w << tokens[i].text;
        return w.join(QLatin1Char(' '));
    };
    if (kind != LineKind::Rule)
        return {};
    if (end == RuleEnd::LineError)
        return QStringLiteral("Run stops at this line");
    QStringList parts;
    for (const ExplainedStep& s : steps) {
        QString part = words(s.firstToken, s.operand);
        // The order matters: a missing number does not convert either, so it must be caught before
        // "(no number)". The first operand shows no value of its own when it is not negated,
        // because its result is the same.
        if (s.operand >= tokens.size() || tokens[s.operand].text.isEmpty())
            part += QStringLiteral(" (missing)");
        else if (!s.converts)
            part += QStringLiteral(" (no number)");
        else if (s.join != StepJoin::First)
            part += QStringLiteral(" (") + onOff(s.value) + QLatin1Char(')');
        // No result is shown for the operand Run stops on. One that does not convert but is
        // skipped leaves the value as it was, so its result is shown.
        if (s.converts || !s.read)
            part += QStringLiteral(" = ") + onOff(s.result);
        parts << part;
    }
    switch (end) {
    case RuleEnd::Drives:
        // The token before the target is "out". This ending is set only by drive, which has
        // recorded the target by then.
        parts << words(target - 1, target);
        break;
    case RuleEnd::NotOut:
        parts << QStringLiteral("not out: drives nothing");
        break;
    case RuleEnd::Stuck:
        parts << QStringLiteral("drives nothing");
        break;
    case RuleEnd::Stops:
        parts << QStringLiteral("Run stops here");
        break;
    case RuleEnd::LineError:
        break;
    }
    return parts.join(arrow);
}

} // namespace zendrell
