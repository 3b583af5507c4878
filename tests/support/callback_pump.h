#pragma once

#include "host/event_pump.h"

#include <cstdint>
#include <functional>

namespace zendrell {

// Runs a callback at every yield: the tests' way of scripting what the user
// does at a chosen moment of a run.
class CallbackPump final : public EventPump {
public:
    std::function<void(long)> onYield; // given the yield's number, counted from 1
    long count = 0;
    // A fixed-cycle run's sleep, given its length; `woken` tells it that
    // wake() was called since it began.
    std::function<void(std::int64_t ns)> onSleep;
    bool woken = false;

    void sleepFor(std::int64_t ns) override
    {
        woken = false;
        if (onSleep)
            onSleep(ns);
    }
    void wake() override { woken = true; }

    // Called only at every n-th yield (1: at each), as a pump that looks at
    // some yields only; `count` still counts every yield.
    void callEvery(std::uint32_t n)
    {
        every_ = n;
        passYields(n - static_cast<std::uint32_t>(count % n));
    }

protected:
    void yielded() override
    {
        count += every_ == 1 ? 1 : every_ - count % every_;
        if (onYield)
            onYield(count);
        passYields(every_);
    }

private:
    std::uint32_t every_ = 1;
};

} // namespace zendrell
