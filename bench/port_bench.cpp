// What one port access costs: the status read and the data write the scan
// cycle makes, through LinuxPort on the simulated port file, on the ppdev
// code path over an in-memory system layer, and on a GPIO chip through the
// kernel's GPIO character device; and the scan's evaluation steps per second
// on the simulated port and on the GPIO chip, side by side.
//
// The GPIO cases need a chip of at least 16 lines, named by its label in
// ZENDRELL_BENCH_GPIO_CHIP (the kernel test's guest makes a gpio-sim chip):
// inputs on lines 0 to 4, outputs on lines 8 to 15. Without it they are skipped.
#include "host/clock.h"
#include "host/manual_timer_service.h"
#include "host/sound.h"
#include "session/session.h"
#include "support/fake_parport_system.h"
#include "platform/port/linux_port.h"
#include "platform/port/mapped_ports.h"
#include "scan_program.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <unistd.h>

using namespace zendrell;

namespace {

constexpr std::uint16_t kBase = 632;

enum Kind { Simulated = 0, Ppdev = 1, Gpio = 2 };

const char* labelOf(std::int64_t kind)
{
    switch (kind) {
    case Ppdev:
        return "ppdev path, fake system";
    case Gpio:
        return "GPIO chip, kernel ioctls";
    default:
        return "simulated port file";
    }
}

struct Rig {
    QTemporaryDir tmp;
    SystemClock clock;
    FakeParportSystem system;
    MappedPorts mapped;
    LinuxPort port{clock, system, SimulatedPortPlace{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()}};
    QString trouble; // why the GPIO chip cannot serve

    explicit Rig(std::int64_t kind)
    {
        if (kind == Ppdev)
            system.add(kBase);
        if (kind == Gpio) {
            const char* chip = std::getenv("ZENDRELL_BENCH_GPIO_CHIP");
            if (!chip || !*chip) {
                trouble = QStringLiteral("no GPIO chip: set ZENDRELL_BENCH_GPIO_CHIP to a chip's label");
                return;
            }
            QString map = QStringLiteral("[%1]\nbackend = gpio\nchip = %2\n").arg(kBase).arg(QString::fromLocal8Bit(chip));
            for (int n = 1; n <= 5; ++n)
                map += QStringLiteral("input%1 = %2\n").arg(n).arg(n - 1);
            for (int n = 1; n <= 8; ++n)
                map += QStringLiteral("output%1 = %2\n").arg(n).arg(n + 7);
            port.setPortMap(parsePortMap(map, QStringLiteral("bench")).map,
                            [this](const PortMapEntry& e) { return mapped.open(e); });
        }
        port.selectBase(kBase);
        if (kind == Gpio && port.status().backend != PortStatus::Backend::Mapped)
            trouble = port.statusLine();
    }
};

void BM_PortIn(benchmark::State& state)
{
    Rig rig(state.range(0));
    if (!rig.trouble.isEmpty()) {
        state.SkipWithError(qPrintable(rig.trouble));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.port.portIn(kBase + 1));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(labelOf(state.range(0)));
}

void BM_PortOut(benchmark::State& state)
{
    Rig rig(state.range(0));
    if (!rig.trouble.isEmpty()) {
        state.SkipWithError(qPrintable(rig.trouble));
        return;
    }
    std::uint8_t v = 0;
    for (auto _ : state)
        rig.port.portOut(kBase, v++);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(labelOf(state.range(0)));
}

class NoDialogs final : public Dialogs {
public:
    void showMessage(BoxIcon, const QString&, const QString& text, BoxPlacement) override
    {
        qFatal("unexpected box: %s", qPrintable(text));
    }
};

// Stops the run after a number of yields, and does nothing else.
class StoppingPump final : public EventPump {
public:
    void yielded() override
    {
        if (--left == 0)
            controller->stop();
    }
    long left = 0;
    Controller* controller = nullptr;
};

// BM_Scan's 100-line program on the port: every real input read is a port
// read, every real output line a port write.
void BM_PortScan(benchmark::State& state)
{
    Rig rig(state.range(0));
    if (!rig.trouble.isEmpty()) {
        state.SkipWithError(qPrintable(rig.trouble));
        return;
    }
    ManualTimerService timers(rig.clock);
    NullSound sound;
    NoDialogs dialogs;
    StoppingPump pump;
    Session session(Services{rig.port, rig.clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    pump.controller = &controller;
    session.startUp();
    session.fields().code.set(bench::mixedProgram());
    // The start-up's port is LPT2 (632), the benchmark's.
    std::uint64_t steps = 0;
    for (auto _ : state) {
        pump.left = 500'000;
        const std::uint64_t before = controller.evaluationSteps();
        controller.run();
        steps += controller.evaluationSteps() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
    state.SetLabel(labelOf(state.range(0)));
}

} // namespace

BENCHMARK(BM_PortIn)->Arg(Simulated)->Arg(Ppdev)->Arg(Gpio);
BENCHMARK(BM_PortOut)->Arg(Simulated)->Arg(Ppdev)->Arg(Gpio);
BENCHMARK(BM_PortScan)->Arg(Simulated)->Arg(Gpio)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
