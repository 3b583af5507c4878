#pragma once

#include "program_code.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zendrell {

class Controller;

// How a step joins its operand to the running value.
enum class StepJoin : std::uint8_t {
    First,    // "input N": the rule's first operand
    FirstNot, // "not input N"
    And,
    AndNot,
    Or,
    OrNot,
};

// One evaluation step of a rule, as the controller's present state makes it.
struct ExplainedStep {
    StepJoin join = StepJoin::First;
    std::size_t firstToken = 0; // the step's first word ("and" of "and not input 2")
    std::size_t operand = 0;    // the point number's token
    TextSpan operandSpan;       // where the number stands in the line (empty at its end when missing)
    bool converts = false;      // Run stops when it reads a number that does not convert
    bool read = false;          // the scan reads it: the running value left the step open
    bool value = false;         // the operand as it reads now (off when it does not convert)
    bool result = false;        // the running value after the step
    PointRead family = PointRead::RealInput;
    std::int32_t number = 0;
};

// How the evaluation of a rule ends.
enum class RuleEnd : std::uint8_t {
    Drives,    // "out M" drove the target
    NotOut,    // "not out": the rule ends without driving
    Stuck,     // a word no step takes (or no "out"): it drives nothing
    Stops,     // Run stops on a missing or wrong point number
    LineError, // Run stops before the rule: "Error in Line N"
};

// A rule explained in the controller's present state: what every operand
// reads, the running value after every step, and what the rule drives.
struct RuleExplanation {
    LineKind kind = LineKind::Short;
    std::vector<Token> tokens;
    std::vector<TextSpan> spans; // where each token stands in the line
    std::vector<ExplainedStep> steps;
    RuleEnd end = RuleEnd::Stuck;
    // The value the rule drives, when it ends driving its target.
    std::optional<bool> driven;
    std::size_t target = 0;    // the target's token, when the rule reaches "out"
    TextSpan targetSpan;
    bool hasTarget = false;
    PointDrive targetFamily = PointDrive::Nothing;
    std::int32_t targetNumber = 0;
    // What the scan last drove on this line in this run; nothing before
    // then or for a line that drives nothing.
    std::optional<bool> lastDriven;

    // The steps in words: "input 1 = on → and not input 2 (on) = off → out 4".
    QString text() const;
};

// Explains one line of code (as Run takes it, lower-cased) with the points as
// the controller holds them now: the inputs as last read, the latches, the
// timers, counters, calendar flags and the flasher. Nothing is read from the
// port, nothing counted, started, logged or yielded.
RuleExplanation explainRule(const QString& line, const Controller& controller);

// Every line of the controller's code explained, with the value the scan
// last drove on each.
std::vector<RuleExplanation> explainProgram(const Controller& controller);

// An operand's point by its family: "input 1", "output 6", "latch 9",
// "timer 1", "counter 1", "date event 1", "daily event 1", "flasher"; a
// number that does not convert as it is written.
QString operandName(const ExplainedStep& step, const RuleExplanation& rule);
// The target's point by its family: "output 4", "latch 9", "timer 1",
// "counter 1", "reset 1", "message 1", "sound"; "point N" for one that
// drives nothing.
QString targetName(const RuleExplanation& rule);

// The point family of a target, in a word: "output", "latch", "timer",
// "counter", "reset", "message", "sound"; empty for a point that drives nothing.
QString driveFamilyName(PointDrive drive);

} // namespace zendrell
