#include "platform/status_pins.h"

#include <gtest/gtest.h>

namespace zendrell {
namespace {

// Each input pin, the status bit it drives and that bit's value while the pin
// is high.
struct PinCase {
    int pin;
    int bit;
    bool bitWhenHigh;
};

class StatusPinTest : public ::testing::TestWithParam<PinCase> {};

TEST_P(StatusPinTest, DrivesItsBitWithThePort_sInversion)
{
    const PinCase c = GetParam();
    const auto p = statusPin(c.pin);
    ASSERT_TRUE(p);
    const auto mask = static_cast<std::uint8_t>(1u << c.bit);

    const std::uint8_t high = withPinLevel(kStatusAllPinsLow, *p, true);
    const std::uint8_t low = withPinLevel(high, *p, false);
    EXPECT_EQ(high & ~mask, kStatusAllPinsLow & ~mask) << "other bits untouched";
    EXPECT_EQ(bool(high & mask), c.bitWhenHigh);
    EXPECT_EQ(low, kStatusAllPinsLow);
    EXPECT_TRUE(pinLevel(high, *p));
    EXPECT_FALSE(pinLevel(low, *p));
}

INSTANTIATE_TEST_SUITE_P(AllInputs, StatusPinTest,
                         ::testing::Values(PinCase{15, 3, true}, PinCase{13, 4, true}, PinCase{12, 5, true},
                                           PinCase{10, 6, true}, PinCase{11, 7, false}));

TEST(StatusPins, AllLowIsBusyBitSet)
{
    for (const StatusPin& p : kStatusPins)
        EXPECT_FALSE(pinLevel(kStatusAllPinsLow, p)) << "pin " << p.pin;
    EXPECT_EQ(kStatusAllPinsLow, 0x80);
}

TEST(StatusPins, OnlyTheFiveInputPinsAreKnown)
{
    for (int pin : {0, 1, 2, 9, 14, 16, 25})
        EXPECT_FALSE(statusPin(pin)) << pin;
}

TEST(StatusPins, HardwareStatusIsAlreadyPcStyle)
{
    // ppdev and inb give the register as the port presents it: pin 11 high
    // reads bit 7 = 0, so nothing may be flipped on the way to the controller.
    for (int raw : {0x00, 0x78, 0x80, 0xF8, 0xFF})
        EXPECT_EQ(pcStatusFromHardware(static_cast<std::uint8_t>(raw)), raw);
}

} // namespace
} // namespace zendrell
