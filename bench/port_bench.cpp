// What one port access costs: the status read and the data write the scan
// cycle makes, through LinuxPort on the simulated port file and on the ppdev
// code path over an in-memory system layer.
#include "host/clock.h"
#include "support/fake_parport_system.h"
#include "platform/port/linux_port.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace zendrell;

namespace {

constexpr std::uint16_t kBase = 632;

struct Rig {
    QTemporaryDir tmp;
    SystemClock clock;
    FakeParportSystem system;
    LinuxPort port{clock, system, SimulatedPortPlace{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()}};

    explicit Rig(bool real)
    {
        if (real)
            system.add(kBase);
        port.selectBase(kBase);
    }
};

void BM_PortIn(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.port.portIn(kBase + 1));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "ppdev path, fake system" : "simulated port file");
}

void BM_PortOut(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    std::uint8_t v = 0;
    for (auto _ : state)
        rig.port.portOut(kBase, v++);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "ppdev path, fake system" : "simulated port file");
}

} // namespace

BENCHMARK(BM_PortIn)->Arg(0)->Arg(1);
BENCHMARK(BM_PortOut)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
