#pragma once

#include <array>
#include <cstdint>

namespace zendrell {

// What reading a point does.
enum class PointRead : std::uint8_t {
    RealInput,   // reads the status register (a one-character "1".."5" gives an input's value)
    OutputValue, // 6-15: the value last driven on the output of that number
    TimerDone,   // 21-24
    CounterDone, // 31-34
    DateEvent,   // 61-68
    DailyEvent,  // 71-78
    Flasher,     // 99
};

// What driving a point does.
enum class PointDrive : std::uint8_t {
    Nothing,
    RealOutput,     // 1-5: a bit of the output byte
    EchoedOutput,   // 6-8: a bit of the output byte, and read back as inputs 6-8
    Latch,          // 9-15: kept, read back as inputs 9-15
    Timer,          // 21-24: runs the on-delay timer while on
    Counter,        // 31-34: counts each switch-on
    CounterReset,   // 41-44: resets the counter while on
    Message,        // 51-55: logs the message once per switch-on
    Sound,          // 91: plays the sound file once per switch-on
};

// One range of the point map: `index` counts from 1 within the range
// (timer 1 is point 21).
struct PointRange {
    int first;
    int last;
    PointRead read;
    PointDrive drive;
};

// The point map. Points outside every range read the status register (and
// give false) and drive nothing.
inline constexpr std::array<PointRange, 11> PointRanges{{
    {1, 5, PointRead::RealInput, PointDrive::RealOutput},
    {6, 8, PointRead::OutputValue, PointDrive::EchoedOutput},
    {9, 15, PointRead::OutputValue, PointDrive::Latch},
    {21, 24, PointRead::TimerDone, PointDrive::Timer},
    {31, 34, PointRead::CounterDone, PointDrive::Counter},
    {41, 44, PointRead::RealInput, PointDrive::CounterReset},
    {51, 55, PointRead::RealInput, PointDrive::Message},
    {61, 68, PointRead::DateEvent, PointDrive::Nothing},
    {71, 78, PointRead::DailyEvent, PointDrive::Nothing},
    {91, 91, PointRead::RealInput, PointDrive::Sound},
    {99, 99, PointRead::Flasher, PointDrive::Nothing},
}};

// What a point number does, looked up once per token.
struct PointKind {
    PointRead read = PointRead::RealInput;
    PointDrive drive = PointDrive::Nothing;
    std::uint8_t index = 0; // 1-based within its range; the number itself for 6-15
};

constexpr PointKind pointKind(std::int32_t n)
{
    for (const PointRange& r : PointRanges) {
        if (n >= r.first && n <= r.last) {
            const bool byNumber = r.read == PointRead::OutputValue;
            return {r.read, r.drive, static_cast<std::uint8_t>(byNumber ? n : n - r.first + 1)};
        }
    }
    return {};
}

// The range of the map that drives `drive` (each but Nothing drives one), or
// reads `read` (the events' and the flasher's).
constexpr PointRange pointRange(PointDrive drive)
{
    for (const PointRange& r : PointRanges) {
        if (r.drive == drive)
            return r;
    }
    return {0, -1, PointRead::RealInput, PointDrive::Nothing};
}

constexpr PointRange pointRange(PointRead read)
{
    for (const PointRange& r : PointRanges) {
        if (r.read == read)
            return r;
    }
    return {0, -1, PointRead::RealInput, PointDrive::Nothing};
}

constexpr int pointCount(const PointRange& r) { return r.last - r.first + 1; }

// The ranges by name, for every list that follows the map (the Modbus tables,
// the MQTT topics, the trace's signals, the controller's own loops): each is
// read from the one table above.
namespace points {
inline constexpr PointRange RealIo = pointRange(PointDrive::RealOutput); // inputs and outputs 1-5
inline constexpr PointRange EchoedOutputs = pointRange(PointDrive::EchoedOutput);
inline constexpr PointRange Latches = pointRange(PointDrive::Latch);
inline constexpr PointRange Timers = pointRange(PointDrive::Timer);
inline constexpr PointRange Counters = pointRange(PointDrive::Counter);
inline constexpr PointRange CounterResets = pointRange(PointDrive::CounterReset);
inline constexpr PointRange Messages = pointRange(PointDrive::Message);
inline constexpr PointRange DateEvents = pointRange(PointRead::DateEvent);
inline constexpr PointRange DailyEvents = pointRange(PointRead::DailyEvent);
inline constexpr PointRange SoundPoint = pointRange(PointDrive::Sound);
inline constexpr PointRange FlasherPoint = pointRange(PointRead::Flasher);
// The bits of the output byte: the real outputs and the echoed ones.
inline constexpr PointRange OutputByte{RealIo.first, EchoedOutputs.last, PointRead::OutputValue, PointDrive::RealOutput};
// The points whose driven value the controller keeps (6-15).
inline constexpr PointRange KeptOutputs{EchoedOutputs.first, Latches.last, PointRead::OutputValue, PointDrive::Latch};
} // namespace points

// A point a rule reads with a value of its own: the real inputs, the outputs'
// values, timers, counters, events and the flasher (reading a reset, a
// message or the sound reads the status register).
constexpr bool readsAValue(const PointRange& r)
{
    return r.read != PointRead::RealInput || r.drive == PointDrive::RealOutput;
}
constexpr bool drivesSomething(const PointRange& r) { return r.drive != PointDrive::Nothing; }

// Every point of the ranges that `keep` keeps, in order.
template<bool (*keep)(const PointRange&)>
constexpr auto pointsWhere()
{
    constexpr std::size_t size = [] {
        std::size_t n = 0;
        for (const PointRange& r : PointRanges)
            n += keep(r) ? static_cast<std::size_t>(pointCount(r)) : 0;
        return n;
    }();
    std::array<int, size> out{};
    std::size_t k = 0;
    for (const PointRange& r : PointRanges) {
        for (int n = r.first; keep(r) && n <= r.last; ++n)
            out[k++] = n;
    }
    return out;
}

inline constexpr auto ValueReadPoints = pointsWhere<readsAValue>();
inline constexpr auto DrivenPoints = pointsWhere<drivesSomething>();

// The map's own order: ascending ranges that do not overlap, so that the
// last one ends the points a rule can name.
constexpr bool rangesAscend()
{
    for (std::size_t k = 1; k < PointRanges.size(); ++k) {
        if (PointRanges[k].first <= PointRanges[k - 1].last || PointRanges[k].first > PointRanges[k].last)
            return false;
    }
    return true;
}
static_assert(rangesAscend());

// Whether a number lies in a range of the point map.
constexpr bool isMappedPoint(std::int32_t n)
{
    for (const PointRange& r : PointRanges) {
        if (n >= r.first && n <= r.last)
            return true;
    }
    return false;
}

} // namespace zendrell
