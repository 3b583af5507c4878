/*
 * Turns an explained program into rungs on a grid of cells. Each rule's steps are walked once,
 * left to right, while a width and a height track the network built so far; contacts and wires get
 * their cells and power from these and from the values in the explanations. Comment lines are
 * gathered and handed to the next rule's rung, or to the end of the diagram. No pixels are
 * involved: the result is plain data for a painter.
 */
#include "ladder_diagram.h"

#include "setup/setup_model.h"

#include <algorithm>

namespace zendrell::ui {

namespace {

QString operandLabel(const ExplainedStep& s, const SetupFields& fields)
{
    if (!s.converts)
        return {};
    // Only real inputs 1 to 5 have label fields; a real input with another number falls through to
    // "reads off" below.
    if (s.family == PointRead::RealInput && s.number >= 1 && s.number <= 5)
        return fields.inputLabels[static_cast<std::size_t>(s.number)].text().trimmed();
    if (s.family == PointRead::OutputValue && s.number <= 8)
        return fields.outputLabels[static_cast<std::size_t>(s.number)].text().trimmed();
    if (s.family == PointRead::RealInput)
        return QStringLiteral("reads off");
    return {};
}

QString coilLabel(const RuleExplanation& e, const SetupFields& fields)
{
    const PointKind p = pointKind(e.targetNumber);
    switch (e.targetFamily) {
    case PointDrive::RealOutput:
    case PointDrive::EchoedOutput:
        return fields.outputLabels[static_cast<std::size_t>(e.targetNumber)].text().trimmed();
    case PointDrive::Timer:
        return fields.timerPresets[p.index].text().trimmed() + QStringLiteral(" ms");
    case PointDrive::Counter:
        return QStringLiteral("preset ") + fields.counterPresets[p.index].text().trimmed();
    case PointDrive::Message:
        return fields.messages[p.index].text().trimmed();
    case PointDrive::CounterReset:
        return QStringLiteral("counter %1").arg(p.index);
    case PointDrive::Latch:
    case PointDrive::Sound:
    case PointDrive::Nothing:
        break;
    }
    return {};
}

// For "a or b and c", a stands at column 0 row 0, b at column 0 row 1 with a wire up at column
// edge 1, and c at column 1 row 0: two columns, two rows. The "and" thus follows the whole "a or
// b" group.
LadderRung rungOf(const RuleExplanation& e, int line, const QString& text, const SetupFields& fields, bool live)
{
    LadderRung r;
    r.line = line;
    r.text = text;
    // A rung with no contacts, no coil and its text kept, for the painter to write out instead of
    // drawing.
    if (e.end == RuleEnd::LineError) {
        r.ending = QStringLiteral("Run stops at this line");
        return r;
    }
    int width = 0, height = 1;
    bool value = true; // the running value: power at the network's right end
    for (const ExplainedStep& s : e.steps) {
        LadderContact c;
        c.normallyClosed = s.join == StepJoin::FirstNot || s.join == StepJoin::AndNot || s.join == StepJoin::OrNot;
        c.name = operandName(s, e);
        c.label = operandLabel(s, fields);
        c.on = s.value;
        // "on" is the operand's own value, "conducts" what the contact makes of it: an operand
        // that is off lets power through a normally closed contact.
        c.conducts = c.normallyClosed ? !s.value : s.value;
        const bool branch = s.join == StepJoin::Or || s.join == StepJoin::OrNot;
        if (!branch) {
            // In series after the network so far.
            c.column = width;
            c.row = 0;
            c.powerIn = value;
            c.powerOut = value && c.conducts;
            ++width;
        } else {
            // A branch from the rail, joining the network's right end; an
            // "or" that comes first goes around a bare wire.
            if (width == 0) {
                // Nothing stands before this "or" yet, so column 0 of the top row gets a plain
                // wire and the branch has something to go around.
                r.wires.push_back({0, 0, 1, 0, live && value});
                width = 1;
            }
            // Each branch starts at the left rail, so power always reaches it, and takes a new row
            // at the bottom. With a width of 3 it needs a wire from column edge 1 to 3 in its own
            // row, then one up to row 0.
            c.column = 0;
            c.row = height;
            c.powerIn = true;
            c.powerOut = c.conducts;
            if (width > 1)
                r.wires.push_back({1, height, width, height, live && c.powerOut});
            r.wires.push_back({width, height, width, 0, live && c.powerOut});
            ++height;
        }
        // Without a run the values are dropped, so a stopped diagram does not depend on what the
        // explanations hold.
        if (!live)
            c.on = c.conducts = c.powerIn = c.powerOut = false;
        r.contacts.push_back(c);
        // Taken from the explanation, not worked out again from the contacts; the next series
        // contact uses it as its incoming power.
        value = s.result;
    }
    r.columns = width;
    r.rows = height;
    r.powerAtEnd = live && value;
    switch (e.end) {
    case RuleEnd::Drives:
        r.hasCoil = true;
        r.coilName = targetName(e);
        r.coilFamily = driveFamilyName(e.targetFamily);
        r.coilLabel = coilLabel(e, fields);
        r.coilOn = live && e.driven.value_or(false);
        break;
    case RuleEnd::NotOut:
    case RuleEnd::Stuck:
        r.ending = QStringLiteral("drives nothing");
        break;
    case RuleEnd::Stops:
        r.ending = QStringLiteral("Run stops here");
        break;
    case RuleEnd::LineError:
        break;
    }
    return r;
}

} // namespace

LadderDiagram ladderDiagram(const std::vector<RuleExplanation>& lines, const QStringList& code, const SetupFields& fields,
                            bool live)
{
    LadderDiagram d;
    d.live = live;
    QStringList caption;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // There may be fewer code lines than explanations; the text is then empty.
        const QString text = static_cast<qsizetype>(i) < code.size() ? code[static_cast<qsizetype>(i)] : QString();
        switch (lines[i].kind) {
        case LineKind::Comment:
            caption << text.mid(1).trimmed();
            continue;
        case LineKind::Short:
            // Leaves the gathered caption alone, so comments above such a line still go to the
            // next rule.
            continue;
        case LineKind::Rule:
            break;
        }
        LadderRung r = rungOf(lines[i], static_cast<int>(i), text, fields, live);
        r.caption = std::move(caption);
        // A moved-from list has no promised content; clearing it makes sure that the next rung
        // starts without a caption.
        caption.clear();
        d.coilColumn = std::max(d.coilColumn, r.columns);
        d.rungs.push_back(std::move(r));
    }
    d.trailingCaption = std::move(caption);
    return d;
}

} // namespace zendrell::ui
