/*
 * Serves table reads and writes straight from the controller, keeping no values of its own. Both
 * directions check the address range first, then go address by address: bits through discreteInput
 * and coil, which take point numbers (address + 1), and presets through holdingField, which finds
 * the setup field behind a register. A read can still fail partway, while a write settles whether
 * it is acceptable before it touches the controller.
 */
#include "modbus_map.h"

#include "base/number_text.h"
#include "engine/controller.h"
#include "engine/point_map.h"

namespace zendrell {

namespace {

bool fits(int first, std::size_t count, int size)
{
    // The count is compared before it is cast to int, and subtracting it from size avoids the
    // overflow that first + count could have. With size 9 and count 2, first 7 fits and 8 does
    // not.
    return first >= 0 && count <= static_cast<std::size_t>(size) && first <= size - static_cast<int>(count);
}

// A register holds 0-65535; anything else cannot be shown in one.
std::optional<std::uint16_t> registerValue(std::int64_t value)
{
    if (value < 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

int ModbusMap::size(ModbusTable table)
{
    switch (table) {
    case ModbusTable::Coils:
        return CoilCount;
    case ModbusTable::DiscreteInputs:
        return DiscreteInputCount;
    case ModbusTable::HoldingRegisters:
        return HoldingRegisterCount;
    case ModbusTable::InputRegisters:
        return InputRegisterCount;
    }
    // A size of 0 makes fits turn down a request for one or more values.
    return 0;
}

bool ModbusMap::discreteInput(int point, std::uint8_t inputs) const
{
    const Controller& c = controller_;
    const PointKind kind = pointKind(point);
    switch (kind.read) {
    case PointRead::RealInput:
        // Only 1-5 are wired; the other numbers of this kind read off.
        return point <= points::RealIo.last && (inputs >> (point - 1)) & 1u;
    case PointRead::OutputValue:
        // These arrays and calls take the index within the kind, not the point number.
        return c.state().outputValues[kind.index];
    case PointRead::TimerDone:
        return c.timers().done(kind.index);
    case PointRead::CounterDone:
        return c.counters().done(kind.index);
    case PointRead::DateEvent:
        return c.dateFlag(kind.index);
    case PointRead::DailyEvent:
        return c.dailyFlag(kind.index);
    case PointRead::Flasher:
        return c.flasherOn();
    }
    return false;
}

bool ModbusMap::coil(int point) const
{
    const Controller& c = controller_;
    const PointKind kind = pointKind(point);
    switch (kind.drive) {
    case PointDrive::Nothing:
        return false;
    case PointDrive::RealOutput:
    case PointDrive::EchoedOutput:
        // Point n is bit n-1 of the output byte, so point 3 tests bit 2.
        return (c.setup().outputByte >> (point - 1)) & 1u;
    case PointDrive::Latch:
        // The same outputValues array that discreteInput uses for OutputValue.
        return c.state().outputValues[kind.index];
    case PointDrive::Timer:
        // For a timer the coil side tells whether it is running, while discreteInput tells whether
        // it is done.
        return c.timers().running(kind.index);
    case PointDrive::Counter:
        return c.counters().countOutputOn(kind.index);
    case PointDrive::CounterReset:
        return c.counters().resetOutputOn(kind.index);
    case PointDrive::Message:
        return c.messageLogged(kind.index);
    case PointDrive::Sound:
        return c.soundPlayed();
    }
    return false;
}

// The address must already be in range, as nothing is checked here. The flasher is tested first
// because its address also lies above FirstCounterPreset. The preset arrays are used from index 1:
// address 0 is timerPresets[1], and address 4 is counterPresets[1].
Field& ModbusMap::holdingField(int address)
{
    SetupModel& setup = controller_.setupModel();
    if (address == FlasherPeriod)
        return setup.flash;
    if (address >= FirstCounterPreset)
        return setup.counterPresets[static_cast<std::size_t>(address - FirstCounterPreset + 1)];
    return setup.timerPresets[static_cast<std::size_t>(address - FirstTimerPreset + 1)];
}

ModbusException ModbusMap::read(ModbusTable table, int first, std::span<std::uint16_t> out)
{
    // After any result but None the contents of out are not to be used: a failure partway leaves
    // the values before it already filled in.
    if (!fits(first, out.size(), size(table)))
        return ModbusException::IllegalDataAddress;
    const int count = static_cast<int>(out.size());
    // Tells whether two inclusive ranges overlap: first 3 with count 4 covers 3-6, which touches
    // 0-4.
    auto touches = [&](int from, int to) { return first <= to && first + count - 1 >= from; };

    // The status register is read once per request, and only when asked for.
    std::uint8_t inputs = 0;
    const bool inputsAsked = table == ModbusTable::DiscreteInputs ? touches(0, points::RealIo.last - 1)
                             : table == ModbusTable::InputRegisters && touches(InputBitsRegister, InputBitsRegister);
    if (inputsAsked) {
        // Without a reading the whole request fails, even for addresses that do not depend on it.
        // A caller that wants those must ask for a range that leaves the real inputs out.
        const std::optional<std::uint8_t> now = controller_.readInputsNow();
        if (!now)
            return ModbusException::ServerDeviceFailure;
        inputs = *now;
    }

    for (int i = 0; i < count; ++i) {
        const int address = first + i;
        std::uint16_t& value = out[static_cast<std::size_t>(i)];
        switch (table) {
        case ModbusTable::DiscreteInputs:
            value = discreteInput(address + 1, inputs) ? 1 : 0;
            break;
        case ModbusTable::Coils:
            value = coil(address + 1) ? 1 : 0;
            break;
        case ModbusTable::InputRegisters: {
            // The two registers carry the low 32 bits: 70000 scans read as 4464 in the low word
            // and 1 in the high word.
            const std::uint64_t scans = controller_.completedScans();
            std::optional<std::uint16_t> v;
            if (address == OutputByteRegister)
                v = controller_.setup().outputByte;
            else if (address == InputBitsRegister)
                v = inputs;
            else if (address == ScansLowRegister)
                v = static_cast<std::uint16_t>(scans & 0xFFFF);
            else if (address == ScansHighRegister)
                v = static_cast<std::uint16_t>((scans >> 16) & 0xFFFF);
            else
                v = registerValue(controller_.counters().value(address - FirstCountRegister + 1));
            // A count above 65535 fails the request instead of being cut to its low 16 bits.
            if (!v)
                return ModbusException::ServerDeviceFailure;
            value = *v;
            break;
        }
        case ModbusTable::HoldingRegisters: {
            // A field holds text: one that is no number of 0-65535 (from an
            // edited program file) has no register value.
            const std::optional<std::int32_t> n = toInteger(holdingField(address).text());
            const std::optional<std::uint16_t> v = n ? registerValue(*n) : std::nullopt;
            if (!v)
                return ModbusException::ServerDeviceFailure;
            value = *v;
            break;
        }
        }
    }
    return ModbusException::None;
}

ModbusException ModbusMap::write(ModbusTable table, int first, std::span<const std::uint16_t> values)
{
    if (!writesAllowed_ || (table != ModbusTable::Coils && table != ModbusTable::HoldingRegisters))
        return ModbusException::IllegalFunction;
    if (!fits(first, values.size(), size(table)))
        return ModbusException::IllegalDataAddress;
    const int count = static_cast<int>(values.size());

    if (table == ModbusTable::Coils) {
        // The latches are the panel's push buttons; every other output
        // belongs to the program.
        if (first + 1 < points::Latches.first || first + count > points::Latches.last)
            return ModbusException::IllegalDataAddress;
        for (int i = 0; i < count; ++i)
            controller_.driveLatch(first + i + 1, values[static_cast<std::size_t>(i)] != 0);
        return ModbusException::None;
    }

    // As typed: the digits, which must fit the field.
    for (int i = 0; i < count; ++i) {
        // Checking is a loop of its own: merged with the next one, a value refused late would
        // leave the earlier presets changed. The test counts digits, so a field of length 4 takes
        // 9999 and refuses 10000.
        const QString text = QString::number(values[static_cast<std::size_t>(i)]);
        if (text.size() > holdingField(first + i).maxLength())
            return ModbusException::IllegalDataValue;
    }
    for (int i = 0; i < count; ++i) {
        Field& field = holdingField(first + i);
        field.set(QString::number(values[static_cast<std::size_t>(i)]));
        // Called after the new text is set, so that the controller acts on the new preset.
        controller_.presetLeft(field);
    }
    return ModbusException::None;
}

int ModbusMap::holdingMaximum(int address) const
{
    const int digits = holdingField(address).maxLength();
    // Five nines already exceed 65535, so from five digits on the register is the limit, as it is
    // for a field with no positive length.
    if (digits <= 0 || digits >= 5)
        return 0xFFFF;
    int maximum = 0;
    // Four digits build up 9, 99, 999, 9999.
    for (int i = 0; i < digits; ++i)
        maximum = maximum * 10 + 9;
    return maximum;
}

} // namespace zendrell
