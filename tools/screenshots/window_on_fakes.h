#pragma once

#include "support/callback_pump.h"
#include "support/fake_dialogs.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_parport_system.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"
#include "support/rig.h"
#include "platform/port/linux_port.h"
#include "ui/main_window.h"
#include "app/zendrell/simulated_port_panel.h"
#include "session/session.h"

#include <QTemporaryDir>
#include <functional>

namespace zendrell::screenshots {

// The real window as a user sees it on a machine without a parallel port:
// the simulated port (its register file in a temporary folder) with its panel
// of switches, over a manual clock that stands at a fixed moment, interval
// timers on that clock, a pump that runs the pictures' script at every
// yield, recorded boxes and file dialogs that take scripted paths. Files the
// window saves, the settings file among them, go to the temporary folder.
class WindowOnFakes {
public:
    explicit WindowOnFakes(const QDateTime& start);
    ~WindowOnFakes();

    // Runs at every yield of the scan cycle and of the tester's polling,
    // after the due timer ticks; given the yield's number.
    std::function<void(long)> onYield;
    // A run or a polling loop that is still going after this many yields in
    // all is ended, so that a broken script cannot hang.
    long yieldLimit = 20'000'000;

    // Brings every widget up to date as the event loop would, without running
    // its timers (the animations stay on their frames, so pictures repeat).
    void settle();
    // The simulated port's switch for an input pin, as the user clicks it.
    void setPin(int pin, bool high);
    // A path in the temporary folder.
    QString tempPath(const QString& name) const;

    QTemporaryDir temp;
    ManualClock clock;
    ManualTimerService timers;
    CallbackPump pump;
    test::RecordingSound sound;
    test::FakeDialogs dialogs;
    test::FakeFileDialogs fileDialogs;
    FakeParportSystem parports; // no parallel port at all
    LinuxPort port;
    TraceRecorder trace{clock, TraceRecorder::DefaultCapacity}; // as the window has it
    Session session;
    ui::MainWindow window;
    ui::SimulatedPortPanel* portPanel;

private:
    void showPortStatus();
};

} // namespace zendrell::screenshots
