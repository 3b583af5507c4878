#pragma once

#include "program_code.h"

#include <cstdint>
#include <vector>

namespace zendrell {

// A rule's evaluation recorded once from its tokens: the points it reads and
// drives, in order, and the evaluation steps that begin before each. Which points a run actually reads
// depends on the value so far (a read is skipped once it cannot change the
// value), but the record does not: the tokens alone decide the steps. The
// scan replays it where no handler can run between the yields of the rule.
struct RecordedRule {
    enum class Op : std::uint8_t {
        Read,  // "and [not] input N" / "or [not] input N"
        Drive, // out M
    };
    struct Action {
        Op op;
        std::uint8_t steps = 0; // evaluation steps that begin after the action before
        bool readWhen = false; // Read: the value so far that reads N (on: and, off: or)
        bool negate = false;   // Read: "not"
        const Token* token = nullptr; // the point's number (points into the rule's tokens)
    };

    std::vector<Action> actions;
    int steps = 0;    // evaluation steps
    int trailingSteps = 0; // steps that begin after the last action
    int accesses = 0; // the most reads and drives a run makes
    // Every point it reads or drives is a number, and it plays no sound: a
    // run then shows no box, stops nothing and waits for nothing.
    bool replayable = false;
};

// `tokens` must outlive the record.
RecordedRule recordRule(const std::vector<Token>& tokens);

} // namespace zendrell
