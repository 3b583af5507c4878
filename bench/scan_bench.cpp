// Speed of the scan cycle, in evaluation steps per second.
#include "support/memory_port.h"
#include "window/session.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_timer_service.h"
#include "scan_program.h"

#include <QCoreApplication>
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

// Forwards every yield to an inner pump and stops the run after a number of
// yields: the smallest possible addition to the pump under test.
class StoppingPump final : public EventPump {
public:
    explicit StoppingPump(EventPump* inner) : inner_(inner) {}
    void yield() override
    {
        if (inner_)
            inner_->yield();
        if (--left == 0)
            controller->stop();
    }
    long left = 0;
    Controller* controller = nullptr;

private:
    EventPump* inner_;
};

void runScan(benchmark::State& state, EventPump* inner, bool calendar)
{
    MemoryPort port;
    SystemClock clock;
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    StoppingPump pump(inner);
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    pump.controller = &controller;
    session.startUp();
    session.schedule().setRefreshEnabled(calendar);
    session.fields().code.set(bench::mixedProgram());
    port.set(633, 0x58); // inputs 1, 2 and 4 on

    std::uint64_t steps = 0;
    for (auto _ : state) {
        pump.left = 2'000'000;
        const std::uint64_t before = controller.evaluationSteps();
        controller.run();
        steps += controller.evaluationSteps() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
}

void engine(benchmark::State& state) { runScan(state, nullptr, true); }
void engineNoCalendar(benchmark::State& state) { runScan(state, nullptr, false); }
void qtPump(benchmark::State& state)
{
    QtEventPump qt;
    runScan(state, &qt, true);
}

} // namespace

BENCHMARK(engine)->Name("BM_Scan/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(engineNoCalendar)->Name("BM_Scan/engine_no_calendar")->Unit(benchmark::kMillisecond);
BENCHMARK(qtPump)->Name("BM_Scan/qt_pump")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
