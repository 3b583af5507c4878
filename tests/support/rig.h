#pragma once

#include "base/input_pins.h"
#include "support/callback_pump.h"
#include "support/fake_dialogs.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"
#include "support/memory_port.h"
#include "session/session.h"

#include "base/port_addresses.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace zendrell::test {

// The status register with the given real inputs (1-5) on, inputs active
// high (their pins high).
inline std::uint8_t statusWithInputsOn(const std::vector<int>& on)
{
    unsigned inputs = 0;
    for (int n : on)
        inputs |= 1u << (n - 1);
    return statusFromInputBits(static_cast<std::uint8_t>(inputs));
}

inline QStringList nonEmptyLines(const EventLog& log)
{
    QStringList out;
    for (int i = 0; i < EventLog::LineCount; ++i)
        if (!log.line(i).isEmpty())
            out << log.line(i);
    return out;
}

// Log lines without their time stamps, empty lines left out.
inline QStringList logTextsOf(const EventLog& log)
{
    QStringList out;
    for (const QString& l : nonEmptyLines(log)) {
        const qsizetype at = l.indexOf(QStringLiteral("  "));
        out << (l.startsWith(QStringLiteral("Error: ")) || at < 0 ? l : l.mid(at + 2));
    }
    return out;
}

class RecordingSound final : public Sound {
public:
    QStringList played;
    std::function<void()> whilePlaying;
    void playSync(const QString& path) override
    {
        played << path;
        if (whilePlaying)
            whilePlaying();
    }
    void playAsync(const QString& path) override { played << path; }
};

// A controller on fakes: a memory port, a manual clock whose timers tick at
// the yields, recorded boxes and sounds. Set `onYield` to act at a given yield;
// the rig stops the run itself after `maxYields` so that a test never hangs.
class Rig {
public:
    static constexpr std::uint16_t Lpt2 = Lpt2Address;

    Rig()
        : timers(clock),
          session(Services{port, clock, pump, timers, sound, dialogs}),
          controller(session.controller()),
          setup(session.setupModel())
    {
        pump.onYield = [this](long n) {
            timers.fireDue();
            if (onYield)
                onYield(n);
            // From the limit on, the run is stopped at the closing yield of
            // a scan (the one yield after a scan's last line), so that every
            // scan the test sees ran whole: a stopped scan drives nothing
            // more. A run that completes no scan is stopped a while later.
            const std::uint64_t scans = controller.completedScans();
            const bool scanClosing = scans != scansAtLastYield;
            scansAtLastYield = scans;
            if (maxYields > 0 && n >= maxYields && !controller.state().stopRequested
                && (scanClosing || n >= maxYields + 100'000))
                controller.stop();
        };
        // A sleep lets the clock run in steps of at most 1 ms, the timers
        // ticking as they come due, until its end or a wake().
        pump.onSleep = [this](std::int64_t ns) {
            ++sleeps;
            while (ns > 0 && !pump.woken) {
                const std::int64_t step = std::min<std::int64_t>(ns, 1'000'000);
                clock.advanceNs(step);
                ns -= step;
                timers.fireDue();
                if (whileSleeping)
                    whileSleeping();
            }
        };
        controller.selectPort(QStringLiteral("LPT2"));
        for (int k = 1; k <= 4; ++k) {
            setup.timerPresets[static_cast<std::size_t>(k)].set(QStringLiteral("1000"));
            setup.counterPresets[static_cast<std::size_t>(k)].set(QStringLiteral("0"));
        }
        setup.flash.set(QStringLiteral("1000"));
    }

    // Sets the status register so that the given real inputs (1-5) are on
    // with inputs active high (pin 11 is inverted by the port).
    void setInputs(std::initializer_list<int> on) { setInputs(std::vector<int>(on)); }
    void setInputs(const std::vector<int>& on) { port.set(Lpt2 + 1, statusWithInputsOn(on)); }
    std::uint8_t data() const { return port.at(Lpt2); }

    // Runs the code, stopping at the end of the scan in progress after the
    // given number of yields.
    void run(const QString& code, long yields = 2000)
    {
        setup.code.set(code);
        maxYields = pump.count + yields;
        controller.run();
    }

    QStringList logLines() const { return nonEmptyLines(controller.log()); }
    QStringList logTexts() const { return logTextsOf(controller.log()); }

    MemoryPort port;
    ManualClock clock;
    ManualTimerService timers;
    CallbackPump pump;
    RecordingSound sound;
    FakeDialogs dialogs;
    Session session;
    Controller& controller;
    SetupModel& setup;
    std::function<void(long)> onYield;
    long maxYields = 0;
    std::function<void()> whileSleeping;
    long sleeps = 0;
    std::uint64_t scansAtLastYield = 0;
};

} // namespace zendrell::test
