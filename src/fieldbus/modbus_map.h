#pragma once

#include "engine/point_map.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zendrell {

class Controller;
class Field;

// The four tables of a Modbus server.
enum class ModbusTable : std::uint8_t { Coils, DiscreteInputs, HoldingRegisters, InputRegisters };

// The answers a Modbus server gives instead of data (None: the request was done).
enum class ModbusException : std::uint8_t {
    None = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
};

// The controller seen as Modbus tables, addresses from 0:
//
//   discrete inputs   address n-1 = input point n as a rule reads it now
//                     (1-5 from the status register at the moment of the
//                     request, 6-15 the outputs' values, timers, counters,
//                     events, the flasher); other addresses up to 98 read 0
//   coils             address n-1 = the value output point n was last driven
//                     with (1-8 the output byte's bits, latches, timers,
//                     counters and their resets, messages, sound); other
//                     addresses up to 90 read 0. Only the latches 9-15 can be
//                     written, and only when writes are allowed
//   input registers   0 the output byte, 1 the five input bits (read now),
//                     2-5 the counts of counters 31-34, 6-7 the completed
//                     scans (low word first)
//   holding registers 0-3 the timer presets 21-24, 4-7 the counter presets
//                     31-34, 8 the flasher period; written as if typed into
//                     the field and left
//
// Everything is read from the controller at the moment of the call: nothing
// is copied. A write checks every value before it changes anything.
class ModbusMap {
public:
    // Every table follows the point map (engine/point_map.h).
    static constexpr int DiscreteInputCount = PointRanges.back().last; // points 1-99
    static constexpr int CoilCount = DrivenPoints.back();              // points 1-91
    // Input registers: the output byte, the input bits, the counters' counts,
    // the completed scans (two words).
    static constexpr int OutputByteRegister = 0;
    static constexpr int InputBitsRegister = 1;
    static constexpr int FirstCountRegister = 2;
    static constexpr int ScansLowRegister = FirstCountRegister + pointCount(points::Counters);
    static constexpr int ScansHighRegister = ScansLowRegister + 1;
    static constexpr int InputRegisterCount = ScansHighRegister + 1;
    // Holding registers: the timers' presets, the counters' presets, the
    // flasher's period.
    static constexpr int FirstTimerPreset = 0;
    static constexpr int FirstCounterPreset = FirstTimerPreset + pointCount(points::Timers);
    static constexpr int FlasherPeriod = FirstCounterPreset + pointCount(points::Counters);
    static constexpr int HoldingRegisterCount = FlasherPeriod + 1;

    // The holding register of a preset point: a timer, a counter, the
    // flasher; nothing for any other point.
    static constexpr std::optional<int> presetRegister(int point)
    {
        if (point >= points::Timers.first && point <= points::Timers.last)
            return FirstTimerPreset + point - points::Timers.first;
        if (point >= points::Counters.first && point <= points::Counters.last)
            return FirstCounterPreset + point - points::Counters.first;
        if (point == points::FlasherPoint.first)
            return FlasherPeriod;
        return std::nullopt;
    }

    ModbusMap(Controller& controller, bool writesAllowed) : controller_(controller), writesAllowed_(writesAllowed) {}

    bool writesAllowed() const { return writesAllowed_; }
    static int size(ModbusTable table);

    // Reads out.size() values from `first` (bits as 0 or 1).
    ModbusException read(ModbusTable table, int first, std::span<std::uint16_t> out);
    // Writes the values from `first`: coils (0 or 1) and holding registers.
    // Refused whole with IllegalFunction when writes are not allowed or the
    // table cannot be written, IllegalDataAddress for an address that cannot
    // be written, IllegalDataValue for a preset the field cannot take.
    ModbusException write(ModbusTable table, int first, std::span<const std::uint16_t> values);
    // The largest value a holding register takes: what its field's length
    // allows, at most 65535.
    int holdingMaximum(int address) const;

private:
    bool discreteInput(int point, std::uint8_t inputs) const;
    bool coil(int point) const;
    Field& holdingField(int address);
    const Field& holdingField(int address) const { return const_cast<ModbusMap*>(this)->holdingField(address); }

    Controller& controller_;
    bool writesAllowed_;
};

} // namespace zendrell
