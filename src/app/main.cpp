// The Zendrell window: the composition root that builds the host services,
// the controller and the window, runs the start-up sequence and the event loop.
#include "engine/clock.h"
#include "engine/controller.h"
#include "engine/memory_port.h"
#include "engine/sound.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_timer_service.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The caption of the boxes the system raises itself.
    QApplication::setApplicationName(QStringLiteral("Zendrell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zendrell"));

    zendrell::SystemClock clock;
    zendrell::QtEventPump pump;
    zendrell::QtTimerService timers;
    zendrell::NullSound sound;
    // Until a port backend is wired in, the port lives in memory.
    auto port = std::make_unique<zendrell::MemoryPort>();
    zendrell::ui::QtDialogs dialogs;
    zendrell::Controller controller(zendrell::Services{*port, clock, pump, timers, sound, dialogs});

    zendrell::ui::MainWindow window(controller);
    dialogs.setMainWindow(&window);
    window.setPortStatus(QStringLiteral("Port in memory only: no port backend"));
    window.startUp();
    window.show();
    return app.exec();
}
