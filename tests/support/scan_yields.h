#pragma once

#include <QString>

namespace zendrell::test {

// How many times the scan cycle yields, so that a test that acts at a chosen
// yield names what it counts. A rule line yields when it opens, at every
// splitting step (its blanks + 1), at every evaluation step, at every point it
// reads or drives, and when it ends; a scan yields once more at its end.
// These are the counts of a scan that runs whole: a scan halted by Stop (or
// a completed close) makes no yield after the one it was halted in.
constexpr long LineOpenYields = 1;
constexpr long EndOfScanYields = 1;

// The yields of a rule line after it opened.
inline long ruleBodyYields(const QString& rule, int evaluationSteps, int pointAccesses)
{
    return (rule.count(u' ') + 1) + evaluationSteps + pointAccesses + 1;
}

// A rule line from its opening to its end.
inline long ruleLineYields(const QString& rule, int evaluationSteps, int pointAccesses)
{
    return LineOpenYields + ruleBodyYields(rule, evaluationSteps, pointAccesses);
}

} // namespace zendrell::test
