#pragma once

#include "host/timer_service.h"

#include <chrono>
#include <memory>
#include <vector>

namespace zendrell::bench {

// Wraps a TimerService and records, for every timer, how late each tick came
// against its schedule: the first tick one interval after the timer was
// switched on (or its interval set), every later one an interval after that.
class LatenessRecorder final : public TimerService {
public:
    using Clock = std::chrono::steady_clock;

    explicit LatenessRecorder(TimerService& inner) : inner_(inner) {}

    std::unique_ptr<IntervalTimer> createTimer(std::function<void()> onTick) override;

    // Lateness in microseconds of every first tick, and of every tick of timers
    // that were never switched off between ticks (the flasher), by timer
    // creation order.
    struct Samples {
        std::vector<double> firstTicksUs;
        std::vector<double> repeatTicksUs;
    };
    const std::vector<Samples>& samples() const { return samples_; }

private:
    class Timer;
    TimerService& inner_;
    std::vector<Samples> samples_;
};

struct Summary {
    std::size_t count = 0;
    double medianUs = 0;
    double p99Us = 0;
    double minUs = 0;
};
Summary summarise(std::vector<double> values);

} // namespace zendrell::bench
