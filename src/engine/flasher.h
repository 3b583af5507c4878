#pragma once

#include "host/timer_service.h"
#include "trace/trace_recorder.h"

#include <algorithm>
#include <memory>

namespace zendrell {

// Input 99: off for the first period of a run, then on and off in turn every
// period. A period of 0 never changes it.
class Flasher {
public:
    explicit Flasher(TimerService& timers) : timer_(timers.createTimer([this] { setOn(!on_); })) {}

    bool on() const { return on_; }
    const IntervalTimer& timer() const { return *timer_; }

    void enable(bool running) { timer_->setEnabled(running); }
    // The start of a run: off until the first tick.
    void switchOff() { setOn(false); }
    // Ticks every `periodMs` from now on.
    void setPeriod(int periodMs) { timer_->setInterval(std::max(0, periodMs)); }

    // Where its changes go; none records nothing.
    void setTrace(TraceRecorder* trace) { trace_ = trace; }

private:
    void setOn(bool on)
    {
        on_ = on;
        if (trace_)
            trace_->set(traceFirstSignal(TraceKind::Flasher), on);
    }

    std::unique_ptr<IntervalTimer> timer_;
    TraceRecorder* trace_ = nullptr;
    bool on_ = false;
};

} // namespace zendrell
