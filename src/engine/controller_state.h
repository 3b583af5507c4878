#pragma once

#include <array>
#include <cstdint>

namespace zendrell {

// The spine's run-time state: the port in use, the decoded inputs, the values
// outputs 6-15 read back as inputs, the scan's stop flags and the tester's
// bit-button toggles. The point families own their own state, the set-up
// model holds the output byte and the port settings.
struct ControllerState {
    std::uint8_t inputBits = 0; // bit n-1 = real input n, after the input sense
    std::uint16_t portAddress = 0;
    bool portSelected = false; // no address until the first port selection

    std::array<bool, 16> outputValues{}; // 6-15, by point number

    bool stopRequested = true;
    bool lineDone = false;

    std::array<bool, 9> testerToggles{}; // 1-8: the next click of bit button n switches its bit off
};

} // namespace zendrell
