#pragma once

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

} // namespace zendrell
