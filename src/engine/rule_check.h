#pragma once

#include "program_code.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

namespace zendrell {

// What a word of a code line is, for highlighting.
enum class WordKind : std::uint8_t {
    Keyword,     // input, out, and, or, not
    PointNumber, // a number the point map gives a meaning
    Number,      // any other number
    Comment,     // a comment line, or a last word beginning with ";"
    Bad,         // Run stops on it
    Other,       // a last word that is none of the above
};

struct WordMark {
    TextSpan span;
    WordKind kind;
    bool operator==(const WordMark&) const = default;
};

// How bad a fault is, mildest first.
enum class RuleFault : std::uint8_t {
    NoEffect,  // part of the rule does nothing (a point that cannot be read or driven, no "out")
    MayStop,   // Run stops on a missing or wrong point number, if that step reads it
    Stops,     // Run stops on a missing or wrong point number whenever the rule runs
    LineError, // Run stops before running anything of the rule: "Error in Line N"
};

struct RuleProblem {
    RuleFault fault;
    QString reason; // short plain English
    TextSpan span;  // the word it is about (empty at the end of the line when missing)
};

// What Run would make of one line of code, found without running it.
struct LineCheck {
    LineKind kind = LineKind::Short;
    std::vector<WordMark> words;       // every word of the line, in order
    std::vector<RuleProblem> problems; // in the order Run meets them

    bool fine() const { return problems.empty(); }
    // Run stops at this line with "Error in Line N".
    bool stopsWithLineError() const;
    // The worst fault; only meaningful when !fine().
    RuleFault worst() const;
    // The reasons, one per line.
    QString reasons() const;
};

// Checks one line of code as Run would take it (after lower-casing), with the
// same splitting, the same evaluation steps and the same point map, and none
// of Run's side effects. Faults that only evaluation shows are reported as far
// as the line alone tells them. Words that begin at or past `wordsUpTo` are
// not listed (a caller that colours only the start of a long line).
LineCheck checkCodeLine(const QString& line, qsizetype wordsUpTo = std::numeric_limits<qsizetype>::max());

} // namespace zendrell
