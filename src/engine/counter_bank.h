#pragma once

#include "base/field.h"
#include "trace/trace_recorder.h"

#include <array>
#include <cstdint>

namespace zendrell {

// The four up-counters: driving point 30 + k on counts a switch-on (up to the
// preset), its input 30 + k is on once the count reached the preset, and
// driving 40 + k on resets it. The counts are shown in display fields.
// Index 1-4 (0 unused).
class CounterBank {
public:
    static constexpr int Count = 4;

    bool done(int k) const { return done_[i(k)]; }
    std::int32_t value(int k) const { return value_[i(k)]; }
    std::int32_t preset(int k) const { return preset_[i(k)]; }
    // Output 30 + k was last driven on; a reset forgets it.
    bool countOutputOn(int k) const { return outputOn_[i(k)]; }
    // Output 40 + k was last driven on.
    bool resetOutputOn(int k) const { return resetOn_[i(k)]; }
    // The count shown on the Controller page.
    Field& display(int k) { return displays_[i(k)]; }
    const Field& display(int k) const { return displays_[i(k)]; }

    // Takes the presets for a run. Throws ConversionError for a text that
    // does not convert, after taking those before it.
    void loadPresets(const std::array<Field, 5>& presets);
    // Output 30 + k driven.
    void count(int k, bool on);
    // Output 40 + k driven: resets the counter while on.
    void driveReset(int k, bool on)
    {
        resetOn_[i(k)] = on;
        if (on)
            reset(k);
    }
    // Count 0, count output forgotten.
    void reset(int k);
    // Every count 0.
    void clear();
    // Where the counts' and reached inputs' changes go; none records nothing.
    void setTrace(TraceRecorder* trace) { trace_ = trace; }

private:
    static std::size_t i(int k) { return static_cast<std::size_t>(k); }
    void traceCounter(int k)
    {
        if (!trace_)
            return;
        trace_->set(traceFirstSignal(TraceKind::Count) + k - 1, value_[i(k)]);
        trace_->set(traceFirstSignal(TraceKind::CounterDone) + k - 1, done_[i(k)]);
    }

    std::array<bool, Count + 1> outputOn_{};
    std::array<bool, Count + 1> done_{};
    std::array<bool, Count + 1> resetOn_{};
    std::array<std::int32_t, Count + 1> value_{};
    std::array<std::int32_t, Count + 1> preset_{};
    std::array<Field, Count + 1> displays_;
    TraceRecorder* trace_ = nullptr;
};

} // namespace zendrell
