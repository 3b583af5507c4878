#pragma once

namespace zendrell {

// Remembers whether an output was on, so that it acts once per switch-on:
// the messages 51-55 and the sound 91.
class SwitchOnEdge {
public:
    // True when the output turns on now after being off.
    bool drive(bool on)
    {
        if (!on) {
            done_ = false;
            return false;
        }
        return !done_;
    }
    // The action of this switch-on is done.
    void markActed() { done_ = true; }
    void reset() { done_ = false; }
    // The action of the current switch-on was done.
    bool acted() const { return done_; }

private:
    bool done_ = false;
};

} // namespace zendrell
