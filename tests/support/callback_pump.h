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

protected:
    void yielded() override
    {
        ++count;
        if (onYield)
            onYield(count);
    }
};

} // namespace zendrell
