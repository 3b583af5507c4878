// How late the on-delay timers and the flasher tick while a 100-line program
// scans on the Qt event loop, as the headless runner runs it.
//   zendrell-timing [SECONDS]
#include "engine/controller.h"
#include "engine/memory_port.h"
#include "engine/startup.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_timer_service.h"
#include "scan_program.h"
#include "timing_accuracy.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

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
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;

    MemoryPort port;
    SystemClock clock;
    QtEventPump pump;
    QtTimerService qtTimers;
    bench::LatenessRecorder timers(qtTimers);
    NullSound sound;
    PrintingDialogs dialogs;
    Controller controller(Services{port, clock, pump, timers, sound, dialogs});
    startUp(controller);
    controller.form().flash.set(QStringLiteral("500"));

    // Timers 22-24 restart themselves: on for one preset, then off for a scan.
    QStringList lines = bench::mixedProgram().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines = lines.mid(0, 97);
    lines << QStringLiteral("not input 22 out 22") << QStringLiteral("not input 23 out 23") << QStringLiteral("not input 24 out 24");
    controller.form().code.set(lines.join(QLatin1Char('\n')));

    QTimer::singleShot(seconds * 1000, [&] { controller.stop(); });
    controller.run();

    // Creation order: timers 1-4, then the flasher.
    const auto& samples = timers.samples();
    std::vector<double> onDelay;
    for (std::size_t k = 1; k < 4; ++k)
        onDelay.insert(onDelay.end(), samples[k].firstTicksUs.begin(), samples[k].firstTicksUs.end());
    std::vector<double> flasher = samples[4].firstTicksUs;
    flasher.insert(flasher.end(), samples[4].repeatTicksUs.begin(), samples[4].repeatTicksUs.end());
    std::printf("%llu evaluation steps in %d s\n", static_cast<unsigned long long>(controller.evaluationSteps()), seconds);
    print("on-delay 1000 ms lateness", bench::summarise(onDelay));
    print("flasher 500 ms lateness", bench::summarise(flasher));
    return 0;
}
