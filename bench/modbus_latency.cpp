// zendrell-modbus-latency [REQUESTS]: the round trip of a Modbus/TCP read
// while the 100-line program of BM_Scan scans, and what the requests cost the
// scan. The controller runs as in zendrell-run (Qt event pump and timers, the
// server on the same event loop); a client thread sends one read of the eight
// input registers after another over loopback.
#include "modbus_client.h"
#include "platform/net/modbus_server.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_service.h"
#include "scan_program.h"
#include "support/memory_port.h"
#include "session/session.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace zendrell;
using Steady = std::chrono::steady_clock;


namespace {

class NoDialogs final : public Dialogs {
public:
    void showMessage(BoxIcon, const QString&, const QString& text, BoxPlacement) override
    {
        qFatal("unexpected box: %s", qPrintable(text));
    }
};

// The Qt pump, stopping the run once `done` is set; it also notes the time
// spent in gaps of more than 2 ms between two passes of the event loop, in
// which no request can be answered.
class StoppingPump final : public EventPump {
public:
    // Called only where the Qt pump acts: the yields between pass on to it
    // at once, as they would pass in it.
    void yielded() override
    {
        qt.yields(batch);
        count += batch;
        if (qt.dispatches() != lastDispatches) {
            lastDispatches = qt.dispatches();
            const auto now = Steady::now();
            const double gap = std::chrono::duration<double>(now - lastDispatch).count();
            if (gap > 0.002 && lastDispatches > 1)
                longGaps += gap;
            lastDispatch = now;
        }
        if (done.load(std::memory_order_relaxed) && !controller->state().stopRequested)
            controller->stop();
        batch = qt.yieldsBeforeCall();
        passYields(batch);
    }
    std::uint32_t batch = 1;
    QtEventPump qt;
    Controller* controller = nullptr;
    std::atomic<bool> done{false};
    std::uint64_t count = 0;
    std::uint64_t lastDispatches = 0;
    Steady::time_point lastDispatch = Steady::now();
    double longGaps = 0;
};

struct Scan {
    double seconds = 0;
    double longGaps = 0;      // seconds in gaps of over 2 ms between passes of the event loop
    long preemptions = 0;     // of the scan's thread, by other threads and processes
    double cpuSeconds = 0; // of the scan's thread alone: other processes do not count
    std::uint64_t steps = 0;
    double stepsPerSecond() const { return static_cast<double>(steps) / seconds; }
    double cpuPerStep() const { return cpuSeconds / static_cast<double>(steps); }
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the program until `whileRunning` (on a thread of its own) returns.
template <typename Work>
Scan scanWhile(bool serve, Work whileRunning)
{
    MemoryPort port;
    SystemClock clock;
    QtTimerService timers;
    NullSound sound;
    NoDialogs dialogs;
    StoppingPump pump;
    Session session(Services{port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    pump.controller = &controller;
    session.startUp();
    session.fields().code.set(bench::mixedProgram());
    port.set(633, 0x58); // inputs 1, 2 and 4 on

    ModbusOptions options;
    options.endpoint = ModbusEndpoint{QHostAddress(QHostAddress::LocalHost), freePort()};
    ModbusServer server(controller, timers, options);
    if (serve && !server.listen())
        qFatal("%s", qPrintable(server.statusLine()));

    std::thread worker([&] {
        whileRunning(options.endpoint->port);
        pump.done = true;
    });
    const std::uint64_t before = controller.evaluationSteps();
    const auto start = Steady::now();
    const double cpuStart = threadCpuSeconds();
    rusage usageStart{};
    getrusage(RUSAGE_THREAD, &usageStart);
    controller.run();
    Scan scan;
    rusage usageEnd{};
    getrusage(RUSAGE_THREAD, &usageEnd);
    scan.preemptions = usageEnd.ru_nivcsw - usageStart.ru_nivcsw;
    scan.longGaps = pump.longGaps;
    scan.cpuSeconds = threadCpuSeconds() - cpuStart;
    scan.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    scan.steps = controller.evaluationSteps() - before;
    worker.join();
    return scan;
}

double percentile(const std::vector<double>& sorted, double p)
{
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(requests));
    const Scan served = scanWhile(true, [&](std::uint16_t port) {
        bench::BlockingModbusClient client;
        if (!client.connect(port))
            qFatal("cannot connect");
        for (int i = 0; i < requests; ++i) {
            const auto start = Steady::now();
            if (!client.readInputRegisters())
                qFatal("bad answer");
            ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
        }
    });
    // The same time without a server.
    const auto alone = std::chrono::duration<double>(served.seconds);
    const Scan quiet = scanWhile(false, [&](std::uint16_t) { std::this_thread::sleep_for(alone); });

    std::sort(ms.begin(), ms.end());
    std::printf("%d read requests (8 input registers) while the 100-line program scans:\n", requests);
    std::printf("  round trip: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(ms, 0.5),
                percentile(ms, 0.9), percentile(ms, 0.99), ms.back());
    const auto slow = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 2.0; });
    std::printf("  over 2 ms: %.2f%% of the requests; the event loop passed no more for over 2 ms during %.2f%% "
                "of the time (the scan thread was preempted %ld times)\n",
                100.0 * static_cast<double>(slow) / requests, 100.0 * served.longGaps / served.seconds,
                served.preemptions);
    std::printf("  scan: %.2f million steps/s served, %.2f million steps/s without a server\n",
                served.stepsPerSecond() / 1e6, quiet.stepsPerSecond() / 1e6);
    // The scan thread's own time beyond what its steps take without a server.
    const double extra = served.cpuSeconds - static_cast<double>(served.steps) * quiet.cpuPerStep();
    std::printf("  scan thread's time per request: %.1f us (%.1f ns a step served, %.1f ns without a server)\n",
                1e6 * extra / requests, 1e9 * served.cpuPerStep(), 1e9 * quiet.cpuPerStep());
    return 0;
}
