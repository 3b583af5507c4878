#include "recorded_rule.h"

#include "rule_steps.h"

namespace zendrell {

namespace {

// The rule's steps with no points: each is noted instead of taken.
struct RecordingSteps {
    RecordedRule& r;
    bool lineDone = false;

    using Value = bool;
    bool begin() { return true; }
    bool done() const { return lineDone; }
    void beginStep()
    {
        ++r.steps;
        ++r.trailingSteps;
    }
    void finish() { lineDone = true; }
    void note(RecordedRule::Action a)
    {
        // Rules have at most MaxTokens tokens, so fewer steps than a byte holds;
        // a record that did not would not be replayed.
        if (r.trailingSteps > 255)
            r.replayable = false;
        a.steps = static_cast<std::uint8_t>(r.trailingSteps);
        r.trailingSteps = 0;
        r.actions.push_back(a);
        ++r.accesses;
        if (!a.token->converts)
            r.replayable = false;
    }
    bool read(bool when, bool negate, const Token& t)
    {
        note({RecordedRule::Op::Read, 0, when, negate, &t});
        return true;
    }
    bool andInput(bool, const Token& t, std::size_t) { return read(true, false, t); }
    bool andNotInput(bool, const Token& t, std::size_t) { return read(true, true, t); }
    bool orInput(bool, const Token& t, std::size_t) { return read(false, false, t); }
    bool orNotInput(bool, const Token& t, std::size_t) { return read(false, true, t); }
    void drive(const Token& t, std::size_t, bool)
    {
        note({RecordedRule::Op::Drive, 0, false, false, &t});
        if (t.point.drive == PointDrive::Sound)
            r.replayable = false;
    }
    void notBeforeOut(std::size_t) { finish(); }
    void stuck(std::size_t) { finish(); }
};

} // namespace

RecordedRule recordRule(const std::vector<Token>& tokens)
{
    RecordedRule r;
    r.replayable = true;
    RecordingSteps steps{r};
    evaluateRule(tokens, steps);
    return r;
}

} // namespace zendrell
