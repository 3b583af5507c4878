// How late the on-delay timers and the flasher tick while a 100-line program
// scans on the Qt event loop: as the headless runner runs it, or with --window
// inside the shown window (lamps, log and animations painted as they change).
//   zendrell-timing [--window] [SECONDS]
#include "support/memory_port.h"
#include "session/session.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_service.h"
#include "scan_program.h"
#include "timing_accuracy.h"

#include "ui/main_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace zendrell;

namespace {

class PrintingDialogs final : public Dialogs {
public:
    void showMessage(BoxIcon, const QString&, const QString& text, BoxPlacement) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
};

void print(const char* what, const bench::Summary& s)
{
    std::printf("%-28s n=%-5zu median=%8.1f us  p99=%8.1f us  min=%8.1f us\n", what, s.count, s.medianUs, s.p99Us, s.minUs);
}

} // namespace

int main(int argc, char** argv)
{
    bool window = false;
    int seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else
            seconds = std::atoi(argv[i]);
    }
    std::unique_ptr<QCoreApplication> app = window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);

    MemoryPort port;
    SystemClock clock;
    QtEventPump pump;
    QtTimerService qtTimers;
    bench::LatenessRecorder timers(qtTimers);
    NullSound sound;
    PrintingDialogs dialogs;
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    std::unique_ptr<ui::MainWindow> mainWindow;
    if (window) {
        mainWindow = std::make_unique<ui::MainWindow>(session);
        mainWindow->startUp();
        mainWindow->show();
        QCoreApplication::processEvents();
    } else {
        session.startUp();
    }
    session.fields().flash.set(QStringLiteral("500"));

    // Timers 22-24 restart themselves: on for one preset, then off for a scan.
    QStringList lines = bench::mixedProgram().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = lines.mid(0, 97);
    lines << QStringLiteral("not input 22 out 22") << QStringLiteral("not input 23 out 23") << QStringLiteral("not input 24 out 24");
    session.fields().code.set(lines.join(QLatin1Char('\n')));

    QTimer::singleShot(seconds * 1000, [&] { controller.stop(); });
    controller.run();

    // Creation order: timers 1-4, then the flasher.
    const auto& samples = timers.samples();
    std::vector<double> onDelay;
    for (std::size_t k = 1; k < 4; ++k)
        onDelay.insert(onDelay.end(), samples[k].firstTicksUs.begin(), samples[k].firstTicksUs.end());
    std::vector<double> flasher = samples[4].firstTicksUs;
    flasher.insert(flasher.end(), samples[4].repeatTicksUs.begin(), samples[4].repeatTicksUs.end());
    std::printf("%s: %llu evaluation steps in %d s\n", window ? "window" : "headless", static_cast<unsigned long long>(controller.evaluationSteps()), seconds);
    print("on-delay 1000 ms lateness", bench::summarise(onDelay));
    print("flasher 500 ms lateness", bench::summarise(flasher));
    return 0;
}
