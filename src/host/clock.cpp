#include "host/clock.h"

namespace zendrell {

TickSpan SystemClock::localMsBelow(std::int64_t ms) const
{
    if (!wall_.ticksAreTsc())
        return {};
    return wall_.ticksBelow(ms, ticks());
}

TickSpan SystemClock::monotonicMsBelow(std::int64_t ms) const
{
    const double msPerTick = wall_.msPerTick();
    if (!wall_.ticksAreTsc() || msPerTick <= 0.0)
        return {};
    const std::uint64_t from = ticks();
    // The reading is whole milliseconds: the time may be up to one on.
    const std::int64_t left = ms - monotonicMs() - 1;
    if (left < 2)
        return {};
    // Half the time left: a tick rate twice as fast as measured still
    // reads below the bound.
    return {from, static_cast<std::uint64_t>(static_cast<double>(left) / 2.0 / msPerTick)};
}

} // namespace zendrell
