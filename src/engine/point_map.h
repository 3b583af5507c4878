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
