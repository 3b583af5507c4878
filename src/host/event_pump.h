#pragma once

#include <cstdint>

namespace zendrell {

// The controller's "yield to the user interface": lets every pending event
// (clicks, edits, timer ticks) run to its end before the scan goes on.
//
// The scan yields several times per evaluation step, tens of millions of
// times a second, so yield() is inline: a pump that only needs to look at
// every n-th yield says so with passYields(), and the yields between cost one
// decrement instead of a call.
class EventPump {
public:
    virtual ~EventPump() = default;

    void yield()
    {
        if (--untilNextCall_ != 0) [[likely]]
            return;
        untilNextCall_ = 1;
        yielded();
    }

    // `n` yields in a row, with nothing between them: the same calls of
    // yielded() at the same counts as n calls of yield().
    void yields(std::uint32_t n)
    {
        while (n >= untilNextCall_) {
            n -= untilNextCall_;
            untilNextCall_ = 1;
            yielded();
        }
        untilNextCall_ -= n;
    }
    // How many more yields reach yielded(): the next n - 1 pass without a
    // call. A caller that makes fewer yields than that may count them and
    // pass them on at once (passed()), as nothing can run in them.
    std::uint32_t yieldsBeforeCall() const { return untilNextCall_; }
    // `n` yields made without calling yield(), n < yieldsBeforeCall().
    void passed(std::uint32_t n) { untilNextCall_ -= n; }

    // Fixed-cycle runs: lets events run for up to `ns` nanoseconds of the
    // monotonic clock, and returns sooner once wake() was called. A pump that
    // cannot sleep returns at once (the caller then checks the clock again).
    virtual void sleepFor(std::int64_t ns) { (void)ns; }
    // Ends a sleepFor() in progress (the run was stopped); nothing otherwise.
    virtual void wake() {}

protected:
    // A yield that the pump looks at: every one unless passYields() said otherwise.
    virtual void yielded() = 0;
    // The next n - 1 yields (n >= 1) pass without calling yielded().
    void passYields(std::uint32_t n) { untilNextCall_ = n > 0 ? n : 1; }

private:
    std::uint32_t untilNextCall_ = 1;
};

class NullPump final : public EventPump {
protected:
    void yielded() override {}
};

} // namespace zendrell
