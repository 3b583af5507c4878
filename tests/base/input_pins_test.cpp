/*
 * Checks the mapping between port pins, status register bits and input numbers in both directions.
 * The parameterised test starts from the status with all pins low, raises and lowers one pin, and
 * sends the result through the decode and back; the plain tests fix the all-low value, the refused
 * pin numbers and the bits without an input. Pin 11 is the inverted one: its bit 7 is set while
 * the pin is low.
 */
#include "base/input_pins.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

// Each input pin, the status bit it drives and that bit's value while the pin
// is high.
struct PinCase {
    int pin;
    int input;
    int bit;
    bool bitWhenHigh;
};

class InputPinTest : public ::testing::TestWithParam<PinCase> {};

TEST_P(InputPinTest, DrivesItsBitWithThePort_sInversion)
{
    const PinCase c = GetParam();
    const auto p = inputPinAt(c.pin);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->input, c.input);
    const auto mask = static_cast<std::uint8_t>(1u << c.bit);

    // The low status is made from the high one, so lowering must undo raising exactly; for pin 11
    // the byte goes 0x80, 0x00, 0x80.
    const std::uint8_t high = withPinLevel(StatusAllPinsLow, *p, true);
    const std::uint8_t low = withPinLevel(high, *p, false);
    EXPECT_EQ(high & ~mask, StatusAllPinsLow & ~mask) << "other bits untouched";
    EXPECT_EQ(bool(high & mask), c.bitWhenHigh);
    EXPECT_EQ(low, StatusAllPinsLow);
    EXPECT_TRUE(pinLevel(high, *p));
    EXPECT_FALSE(pinLevel(low, *p));

    // The decode sees exactly this input, and the way back gives the register.
    const auto input = static_cast<std::uint8_t>(1u << (c.input - 1));
    EXPECT_EQ(inputBitsFromStatus(high), input);
    EXPECT_EQ(inputBitsFromStatus(low), 0);
    EXPECT_EQ(statusFromInputBits(input), high);
}

INSTANTIATE_TEST_SUITE_P(AllInputs, InputPinTest,
                         ::testing::Values(PinCase{15, 1, 3, true}, PinCase{13, 2, 4, true}, PinCase{12, 3, 5, true},
                                           PinCase{10, 4, 6, true}, PinCase{11, 5, 7, false}));

TEST(InputPins, AllLowIsBusyBitSet)
{
    for (const InputPin& p : InputPins)
        EXPECT_FALSE(pinLevel(StatusAllPinsLow, p)) << "pin " << p.pin;
    EXPECT_EQ(StatusAllPinsLow, 0x80);
    EXPECT_EQ(statusFromInputBits(0), 0x80);
}

TEST(InputPins, OnlyTheFiveInputPinsAreKnown)
{
    for (int pin : {0, 1, 2, 9, 14, 16, 25})
        EXPECT_FALSE(inputPinAt(pin)) << pin;
}

TEST(InputPins, DecodeIgnoresTheUnusedBitsAndInvertsPin11Back)
{
    // Status bits 3-7 are inputs 1-5; bits 0-2 carry no input.
    EXPECT_EQ(inputBitsFromStatus(0x07), 0x10);
    // 0x78 sets bits 3-6 for inputs 1-4 and leaves bit 7 clear, which reads as input 5 high, so
    // all five are on.
    EXPECT_EQ(inputBitsFromStatus(0x78), 0x1F);
    EXPECT_EQ(inputBitsFromStatus(0xFF), 0x0F);
    EXPECT_EQ(statusFromInputBits(0x1F), 0x78);
    EXPECT_EQ(statusFromInputBits(0xE0), 0x80) << "bits of no input are ignored";
}

} // namespace
} // namespace zendrell
