#pragma once

#include "base/field.h"
#include "host/timer_service.h"
#include "trace/trace_recorder.h"
#include "controls_state.h"

#include <array>
#include <functional>
#include <memory>

namespace zendrell {

// The four on-delay timers behind points 21-24: driving the point on starts
// the timer with its preset, its input turns on when the preset has passed,
// and driving it off resets it. Each timer has a clip on the Controller page
// that plays while it runs. Index 1-4 (0 unused).
class TimerBank {
public:
    static constexpr int Count = 4;

    // `presets` are the preset fields, read when a timer starts;
    // `animationChanged(k)` runs when clip k changes.
    TimerBank(TimerService& timers, const std::array<Field, 5>& presets, std::function<void(int)> animationChanged);

    bool done(int k) const { return done_[i(k)]; }
    // Output 20 + k was last driven on (and not cleared since).
    bool running(int k) const { return running_[i(k)]; }
    TimerAnimation animation(int k) const { return animation_[i(k)]; }

    // Output 20 + k driven. Throws ConversionError for a preset that does not convert.
    void drive(int k, bool on);
    // Every timer off and reset, every clip hidden.
    void clear();
    // The run stopped: playing clips stand still.
    void freeze();
    // Where the timed-out inputs' changes go; none records nothing.
    void setTrace(TraceRecorder* trace) { trace_ = trace; }

private:
    static std::size_t i(int k) { return static_cast<std::size_t>(k); }
    void setAnimation(int k, TimerAnimation a);
    void setDone(int k, bool done)
    {
        done_[i(k)] = done;
        if (trace_)
            trace_->set(traceFirstSignal(TraceKind::TimerDone) + k - 1, done);
    }

    const std::array<Field, 5>& presets_;
    std::function<void(int)> animationChanged_;
    std::array<std::unique_ptr<IntervalTimer>, Count + 1> timers_;
    std::array<bool, Count + 1> running_{};
    std::array<bool, Count + 1> done_{};
    std::array<TimerAnimation, Count + 1> animation_{};
    TraceRecorder* trace_ = nullptr;
};

} // namespace zendrell
