#pragma once

#include "base/event_pump.h"

#include <functional>

namespace zendrell {

// Runs a callback at every yield: the tests' way of scripting what the user
// does at a chosen moment of a run.
class CallbackPump final : public EventPump {
public:
    std::function<void(long)> onYield; // given the yield's number, counted from 1
    long count = 0;

    void yield() override
    {
        ++count;
        if (onYield)
            onYield(count);
    }
};

} // namespace zendrell
