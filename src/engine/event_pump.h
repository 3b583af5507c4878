#pragma once

#include <functional>

namespace zendrell {

// The controller's "yield to the user interface": lets every pending event
// (clicks, edits, timer ticks) run to its end before the scan goes on.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

class NullPump final : public EventPump {
public:
    void yield() override {}
};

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
