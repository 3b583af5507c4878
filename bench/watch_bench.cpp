// What watching a run costs the scan: the 100-line program scanning on the Qt
// event loop inside the shown window, on a page that shows nothing of the run
// (Quick Help: nothing watching), on the Program Code page with its live
// marks, or with the Ladder window open over the Quick Help page; the
// Controller page (lamps and log painted as they change) for comparison.
// Inputs change at every scan, so that the marks and the rungs change at every
// refresh; a run lasts long enough for some ten refreshes. Side by side:
//   zendrell-watch-bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "support/memory_port.h"
#include "session/session.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_service.h"
#include "scan_program.h"

#include "ui/ladder/ladder_window.h"
#include "ui/widgets/live_code_marks.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <benchmark/benchmark.h>

using namespace zendrell;

namespace {

class NoDialogs final : public Dialogs {
public:
    void showMessage(BoxIcon, const QString&, const QString& text, BoxPlacement) override
    {
        qFatal("unexpected box: %s", qPrintable(text));
    }
};

// Forwards every yield to the Qt pump, changes inputs 1 and 3 at every scan
// and stops the run after a number of yields.
class StoppingPump final : public EventPump {
public:
    explicit StoppingPump(EventPump& inner) : inner_(inner) {}
    void yielded() override
    {
        inner_.yield();
        if (controller->completedScans() != scans) {
            scans = controller->completedScans();
            port->set(633, static_cast<std::uint8_t>(port->at(633) ^ 0x28));
        }
        if (--left == 0)
            controller->stop();
    }
    long left = 0;
    Controller* controller = nullptr;
    MemoryPort* port = nullptr;
    std::uint64_t scans = 0;

private:
    EventPump& inner_;
};

enum class Watching { Nothing, CodePage, Ladder, ControllerPage };

void runWatched(benchmark::State& state, Watching watching)
{
    MemoryPort port;
    SystemClock clock;
    QtEventPump qt;
    StoppingPump pump(qt);
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    pump.controller = &controller;
    pump.port = &port;
    ui::MainWindow window(session);
    window.startUp();
    session.fields().code.set(bench::mixedProgram());
    port.set(633, 0x58); // inputs 1, 2 and 4 on
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window does not show");
    const Page page = watching == Watching::CodePage         ? Page::ProgramCode
                      : watching == Watching::ControllerPage ? Page::Controller
                                                             : Page::QuickHelp;
    window.tabs()->setCurrentIndex(static_cast<int>(page));
    if (watching == Watching::Ladder) {
        window.showLadderWindow();
        if (!QTest::qWaitForWindowExposed(window.ladderWindow()))
            qFatal("the ladder does not show");
    }
    QCoreApplication::processEvents();

    std::uint64_t steps = 0;
    for (auto _ : state) {
        pump.left = 60'000'000;
        const std::uint64_t before = controller.evaluationSteps();
        controller.run();
        steps += controller.evaluationSteps() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
}

void nothingWatching(benchmark::State& state) { runWatched(state, Watching::Nothing); }
void codePage(benchmark::State& state) { runWatched(state, Watching::CodePage); }
void ladder(benchmark::State& state) { runWatched(state, Watching::Ladder); }
void controllerPage(benchmark::State& state) { runWatched(state, Watching::ControllerPage); }

// Runs `body` once, at the first yield of a run, then stops the run: a
// benchmark's loop inside a running program.
class OnceInRunPump final : public EventPump {
public:
    void yielded() override
    {
        if (body) {
            auto b = std::move(body);
            body = nullptr;
            b();
        }
    }
    std::function<void()> body;
};

// One refresh of what watches, as the display timer makes it ten times a
// second during a run: the explanation of the 100 lines, and the marks or the
// rungs painted anew (the latches flip between refreshes, so that they
// change). Its time times ten per second is the share of the scan's thread
// it takes.
void refreshOnce(benchmark::State& state, Watching watching)
{
    MemoryPort port;
    SystemClock clock;
    OnceInRunPump pump;
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    ui::MainWindow window(session);
    window.startUp();
    session.fields().code.set(bench::mixedProgram());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window does not show");
    window.tabs()->setCurrentIndex(static_cast<int>(watching == Watching::CodePage ? Page::ProgramCode : Page::QuickHelp));
    if (watching == Watching::Ladder) {
        window.showLadderWindow();
        if (!QTest::qWaitForWindowExposed(window.ladderWindow()))
            qFatal("the ladder does not show");
    }
    QCoreApplication::processEvents();
    pump.body = [&] {
        bool on = false;
        for (auto _ : state) {
            on = !on;
            for (int n = 9; n <= 15; ++n)
                controller.driveLatch(n, on);
            if (watching == Watching::CodePage)
                window.liveCodeMarks()->refresh();
            else
                window.ladderWindow()->refresh();
            // The repaint it asked for.
            QCoreApplication::sendPostedEvents();
        }
        controller.stop();
    };
    controller.run();
}

// The core's part of a refresh: the 100 lines explained, with their hints.
void explainOnly(benchmark::State& state)
{
    MemoryPort port;
    SystemClock clock;
    QtEventPump pump;
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    session.startUp();
    session.fields().code.set(bench::mixedProgram());
    for (auto _ : state) {
        std::vector<RuleExplanation> lines = explainProgram(session.controller());
        benchmark::DoNotOptimize(lines);
        if (state.range(0))
            benchmark::DoNotOptimize(ui::LiveCodeMarks::marksOf(lines));
    }
}

void refreshCodePage(benchmark::State& state) { refreshOnce(state, Watching::CodePage); }
void refreshLadder(benchmark::State& state) { refreshOnce(state, Watching::Ladder); }

} // namespace

BENCHMARK(explainOnly)->Name("BM_Watch/explain_program")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshCodePage)->Name("BM_Watch/refresh_code_page")->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshLadder)->Name("BM_Watch/refresh_ladder")->Unit(benchmark::kMicrosecond);
BENCHMARK(nothingWatching)->Name("BM_Scan/qt_pump")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(codePage)->Name("BM_Scan/qt_pump_code_page")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ladder)->Name("BM_Scan/qt_pump_ladder")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(controllerPage)->Name("BM_Scan/qt_pump_controller_page")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    // Offscreen unless a display is asked for: the window paints all the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
