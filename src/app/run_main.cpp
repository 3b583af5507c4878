// zendrell-run: runs a code file without a window, on the same core and port
// backends as the window.
#include "headless_runner.h"
#include "platform/canberra_sound.h"
#include "platform/linux_parport_system.h"
#include "platform/linux_port.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_timer_service.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

using namespace zendrell;

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onSignal(int) { stopSignal = 1; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zendrell"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    const auto options = parseRunnerArguments(app.arguments().mid(1), &error);
    if (!options) {
        err << "zendrell-run: " << error << "\nusage: zendrell-run [--port LPT1|LPT2|ADDRESS] CODE_FILE|PROGRAM.prg" << Qt::endl;
        return 2;
    }

    SystemClock clock;
    LinuxParportSystem parports;
    LinuxPort port(clock, parports);
    QtEventPump pump;
    QtTimerService timers;
    CanberraSound sound;
    StreamDialogs dialogs(err);
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    StreamLogView view(controller, out);
    controller.setView(&view);

    // The port in use, and why, at start and whenever it changes.
    QString lastStatus;
    port.onStatusChanged = [&](const PortStatus&) {
        const QString line = port.statusLine();
        if (line != lastStatus)
            err << line << Qt::endl;
        lastStatus = line;
    };
    port.onFault = [&](const QString& line) { controller.writeNotice(line); };

    // SIGINT and SIGTERM perform the stop procedure; the run then ends and
    // the runner exits 0.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, [&] {
        if (stopSignal) {
            stopSignal = 0;
            controller.stop();
        }
    });
    signalWatch.start(20);

    return runHeadless(session, dialogs, *options, err);
}
