#pragma once

#include "engine/rule_explanation.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zendrell {
struct SetupFields;
}

namespace zendrell::ui {

// The program as ladder rungs, in grid cells: one rung per rule, read from
// the left rail to the coil. "and" puts a contact in series, "not" makes it
// normally closed, "or" a branch below around everything before it, so the
// rule's strict left-to-right order is what the drawing shows.
struct LadderContact {
    int column = 0;
    int row = 0;
    bool normallyClosed = false;
    QString name;  // "input 1", "latch 9", "timer 1"
    QString label; // the point's label, if it has one
    // While running: the operand reads on / the contact conducts; power
    // reaches its left / its right side.
    bool on = false;
    bool conducts = false;
    bool powerIn = false;
    bool powerOut = false;
    bool operator==(const LadderContact&) const = default;
};

// A wire along a row from one column edge to another, or between two rows
// at a column edge.
struct LadderWire {
    int fromColumn = 0;
    int fromRow = 0;
    int toColumn = 0;
    int toRow = 0;
    bool energised = false;
    bool operator==(const LadderWire&) const = default;
};

struct LadderRung {
    int line = 0;        // the rule's line, from 0
    QStringList caption; // the comment lines above it
    QString text;        // the rule as written, for a rung that cannot be drawn
    std::vector<LadderContact> contacts;
    std::vector<LadderWire> wires;
    int columns = 0; // of contacts
    int rows = 1;
    bool powerAtEnd = false; // while running: power reaches the coil's wire
    // The coil, when the rule drives a target.
    bool hasCoil = false;
    QString coilName;   // "output 4", "latch 9", "timer 1", "reset 1", "message 1", "sound"
    QString coilFamily; // "output", "latch", "timer", "counter", "reset", "message", "sound"
    QString coilLabel;
    bool coilOn = false; // while running: the value driven
    // In place of a coil: "drives nothing", "Run stops here", "Run stops at this line".
    QString ending;
    bool operator==(const LadderRung&) const = default;
};

struct LadderDiagram {
    std::vector<LadderRung> rungs;
    QStringList trailingCaption; // comment lines after the last rule
    int coilColumn = 1; // where every coil stands: past the widest rung
    bool live = false;  // a run shows its power flow
    bool operator==(const LadderDiagram&) const = default;
};

// The diagram of a program explained line by line; `live` colours it with the
// values the explanations hold. Labels come from the set-up's fields.
LadderDiagram ladderDiagram(const std::vector<RuleExplanation>& lines, const QStringList& code,
                            const SetupFields& fields, bool live);

} // namespace zendrell::ui
