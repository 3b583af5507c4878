#pragma once

#include <cstdint>

namespace zendrell {

// A stretch of the processor's tick count (Clock::ticks()) in which a reading
// of a clock is known to stay below a bound: a caller that asks very often
// whether it has reached the bound asks ticks() instead while covers() holds.
// An empty span covers nothing.
struct TickSpan {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool covers(std::uint64_t ticks) const { return ticks - start < length; }
};

} // namespace zendrell
