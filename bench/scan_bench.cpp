// Speed of the two hot loops: the scan cycle in evaluation steps per second,
// and the I/O tester's input polling in passes per second.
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

// Forwards every yield to an inner pump and ends the polling after a number
// of passes; optionally flips an input at every pass, so that the lamps and
// read-outs change each time.
class PollStoppingPump final : public EventPump {
public:
    explicit PollStoppingPump(EventPump* inner) : inner_(inner) {}
    void yield() override
    {
        if (inner_)
            inner_->yield();
        if (flip)
            port->set(633, static_cast<std::uint8_t>(port->at(633) ^ 0x08));
        if (--left == 0)
            tester->requestPollStop();
    }
    long left = 0;
    bool flip = false;
    IoTester* tester = nullptr;
    MemoryPort* port = nullptr;

private:
    EventPump* inner_;
};

void runPoll(benchmark::State& state, EventPump* inner, bool changingInputs)
{
    MemoryPort port;
    SystemClock clock;
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    PollStoppingPump pump(inner);
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    session.startUp();
    IoTester& tester = session.tester();
    pump.tester = &tester;
    pump.port = &port;
    pump.flip = changingInputs;
    port.set(633, 0x58); // inputs 1, 2 and 4 on

    std::uint64_t passes = 0;
    for (auto _ : state) {
        pump.left = 5'000'000;
        tester.withdrawPollStop();
        const std::uint64_t before = tester.passes();
        tester.poll();
        passes += tester.passes() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(passes));
}

void pollMemory(benchmark::State& state) { runPoll(state, nullptr, false); }
void pollMemoryChanging(benchmark::State& state) { runPoll(state, nullptr, true); }
void pollQtPump(benchmark::State& state)
{
    QtEventPump qt;
    runPoll(state, &qt, false);
}

} // namespace

BENCHMARK(pollMemory)->Name("BM_Poll/memory_port")->Unit(benchmark::kMillisecond);
BENCHMARK(pollMemoryChanging)->Name("BM_Poll/memory_port_inputs_changing")->Unit(benchmark::kMillisecond);
BENCHMARK(pollQtPump)->Name("BM_Poll/qt_pump")->Unit(benchmark::kMillisecond);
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
