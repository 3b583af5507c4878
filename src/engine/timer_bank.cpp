/*
 * Runs the on-delay timers from the level of their outputs. drive() starts a timer when its output
 * goes on, the timer's callback sets the done flag through setDone(), which also feeds the trace,
 * and driving the output off takes both back. Clip changes pass through setAnimation(), so the
 * callback runs for real changes alone.
 */
#include "timer_bank.h"

#include "base/number_text.h"

#include <algorithm>

namespace zendrell {

TimerBank::TimerBank(TimerService& timers, const std::array<Field, 5>& presets, std::function<void(int)> animationChanged)
    : presets_(presets), animationChanged_(std::move(animationChanged))
{
    for (int k = 1; k <= Count; ++k)
        timers_[i(k)] = timers.createTimer([this, k] { setDone(k, true); });
}

void TimerBank::setAnimation(int k, TimerAnimation a)
{
    auto& slot = animation_[i(k)];
    if (slot == a)
        return;
    slot = a;
    animationChanged_(k);
}

void TimerBank::drive(int k, bool on)
{
    IntervalTimer& t = *timers_[i(k)];
    if (on) {
        // An output held on is driven again and again; returning here keeps the delay from
        // starting over each time.
        if (running_[i(k)])
            return;
        running_[i(k)] = true;
        if (animation(k) == TimerAnimation::Playing)
            setAnimation(k, TimerAnimation::Still);
        // A negative preset counts as 0. The text is read here, so a preset edited during the
        // delay takes effect at the next start.
        t.setInterval(std::max(0, toIntegerOrThrow(presets_[i(k)].text())));
        t.setEnabled(true);
        setAnimation(k, TimerAnimation::Playing);
    } else {
        running_[i(k)] = false;
        setDone(k, false);
        t.setInterval(0);
        t.setEnabled(false);
        setAnimation(k, TimerAnimation::Still);
    }
}

void TimerBank::clear()
{
    for (int k = 1; k <= Count; ++k) {
        running_[i(k)] = false;
        setDone(k, false);
    }
    for (int k = 1; k <= Count; ++k)
        timers_[i(k)]->setEnabled(false);
    for (int k = 1; k <= Count; ++k)
        setAnimation(k, TimerAnimation::Hidden);
}

void TimerBank::freeze()
{
    // Only the clips change: the timers, running_ and done_ keep their state.
    for (int k = 1; k <= Count; ++k) {
        if (animation(k) == TimerAnimation::Playing)
            setAnimation(k, TimerAnimation::Still);
    }
}

} // namespace zendrell
