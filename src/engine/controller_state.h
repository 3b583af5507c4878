#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace zendrell {

// The controller's run-time state. Arrays that are read by point number are
// indexed by the number itself; per-timer/counter arrays by 1-4 (index 0 unused).
struct ControllerState {
    std::uint8_t outputByte = 0;
    std::uint8_t inputBits = 0;
    QString portName = QStringLiteral("LPT2");
    std::uint16_t portAddress = 0;
    bool portSelected = false; // no address until the first setPort
    bool inputsActiveHigh = true;
    bool outputsDisabled = false;

    std::array<bool, 16> virtualInputs{};   // 6-15
    std::array<bool, 5> timerRunning{};     // 1-4
    std::array<bool, 5> timerDone{};
    std::array<bool, 5> countOutputOn{};
    std::array<bool, 5> counterDone{};
    std::array<std::int32_t, 5> counterValue{};
    std::array<std::int32_t, 5> counterPreset{};
    std::array<bool, 56> messageLogged{};   // 51-55
    QString soundPath;                      // wave file of output 91 and of the test play
    bool soundPlayed = false;
    bool flasherState = false;
    std::array<bool, 69> dateEventFlags{};  // 61-68
    std::array<bool, 79> dailyEventFlags{}; // 71-78

    bool stopRequested = true;
    bool lineDone = false;

    std::array<bool, 9> testerToggles{};    // 1-8
    bool programSaved = false;
};

} // namespace zendrell
