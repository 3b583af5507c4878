// Speed of the two hot loops: the scan cycle in evaluation steps per second,
// and the I/O tester's input polling in passes per second.
#include "support/memory_port.h"
#include "session/session.h"
#include "fieldbus/modbus_client_requests.h"
#include "platform/net/modbus_module_port.h"
#include "platform/net/modbus_module_tcp_link.h"
#include "platform/net/modbus_server.h"
#include "platform/net/mqtt_client.h"
#include "platform/port/simulated_port.h"
#include "platform/net/web_server.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_timer_service.h"
#include "modbus_client.h"
#include "scan_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
// yields: the smallest possible addition to the pump under test. Like the
// pumps it stands for, it asks to be called only where it acts (the yield
// that ends the run, or one at which the inner pump acts), and passes the
// yields between on to the inner pump at once; where the inputs change it is
// called at every yield.
class StoppingPump final : public EventPump {
public:
    explicit StoppingPump(EventPump* inner) : inner_(inner) {}
    void yielded() override
    {
        const std::uint32_t made = batch_;
        if (inner_)
            inner_->yields(made);
        left -= made;
        // Inputs changing: input 4 flips every 4096 yields (some thousand
        // times a second).
        if (slowFlipPort && (left & 4095) == 0)
            slowFlipPort->set(633, static_cast<std::uint8_t>(slowFlipPort->at(633) ^ 0x40));
        if (port && controller->completedScans() != scans) {
            // A new scan: inputs 1 and 3 change, so that every scan reads
            // new inputs and drives new outputs.
            scans = controller->completedScans();
            port->set(633, static_cast<std::uint8_t>(port->at(633) ^ 0x28));
        }
        if (left == 0)
            controller->stop();
        batch_ = 1;
        if (!slowFlipPort && !port && left > 0) {
            batch_ = static_cast<std::uint32_t>(std::min<long>(left, UINT32_MAX));
            if (inner_)
                batch_ = std::min(batch_, inner_->yieldsBeforeCall());
        }
        passYields(batch_);
    }
    // Before a run: `yields` until it stops.
    void arm(long yields)
    {
        left = yields;
        batch_ = 1;
        passYields(1);
    }
    long left = 0;
    Controller* controller = nullptr;
    MemoryPort* port = nullptr; // set: the inputs change at every scan
    std::uint64_t scans = 0;
    MemoryPort* slowFlipPort = nullptr; // set: input 4 flips every 4096 yields

private:
    EventPump* inner_;
    std::uint32_t batch_ = 1; // the yields that end at the next call
};

// A Modbus/TCP server on the controller, and a client on a thread of its own
// that reads the eight input registers `rate` times a second (0: connects and
// sends nothing).
class PolledModbusServer {
public:
    PolledModbusServer(Controller& controller, TimerService& timers, int rate) : rate_(rate)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        ModbusOptions options;
        options.endpoint = ModbusEndpoint{QHostAddress(QHostAddress::LocalHost), probe.serverPort()};
        probe.close();
        server_ = std::make_unique<ModbusServer>(controller, timers, options);
        if (!server_->listen())
            qFatal("%s", qPrintable(server_->statusLine()));
        client_ = std::thread([this, port = options.endpoint->port] { poll(port); });
    }
    ~PolledModbusServer()
    {
        // The client may wait for an answer, which needs the event loop.
        stop_ = true;
        while (!finished_)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        client_.join();
    }
    std::uint64_t requests() const { return requests_; }

private:
    void poll(std::uint16_t port)
    {
        bench::BlockingModbusClient client;
        if (!client.connect(port))
            qFatal("cannot connect");
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            if (rate_ == 0)
                continue;
            next += std::chrono::microseconds(1'000'000 / rate_ - 10'000);
            if (!client.readInputRegisters())
                qFatal("bad answer");
            ++requests_;
        }
        finished_ = true;
    }

    int rate_;
    std::unique_ptr<ModbusServer> server_;
    std::thread client_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> requests_{0};
};

// The web monitor on the controller, with `pages` event-stream clients on
// threads of their own, each reading its stream as a browser does.
class WatchedWebServer {
public:
    WatchedWebServer(Controller& controller, TimerService& timers, int pages)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        WebOptions options;
        options.endpoint = ModbusEndpoint{QHostAddress(QHostAddress::LocalHost), probe.serverPort()};
        probe.close();
        server_ = std::make_unique<WebServer>(controller, timers, options, nullptr);
        if (!server_->listen())
            qFatal("%s", qPrintable(server_->statusLine()));
        for (int k = 0; k < pages; ++k)
            pages_.emplace_back([this, port = server_->port()] { read(port); });
        // The streams are open before the scans are timed.
        QElapsedTimer waited;
        waited.start();
        while (server_->eventClientCount() < pages && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (server_->eventClientCount() < pages)
            qFatal("the pages did not connect");
    }
    ~WatchedWebServer()
    {
        stop_ = true;
        server_.reset(); // closes the streams: the readers see the end
        for (auto& t : pages_)
            t.join();
    }
    std::uint64_t bytes() const { return bytes_; }

private:
    void read(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            qFatal("cannot connect");
        const char request[] = "GET /events HTTP/1.1\r\nHost: bench\r\n\r\n";
        if (::send(fd, request, sizeof request - 1, 0) < 0)
            qFatal("cannot send");
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0 || stop_)
                break;
            bytes_ += static_cast<std::uint64_t>(got);
        }
        ::close(fd);
    }

    std::unique_ptr<WebServer> server_;
    std::vector<std::thread> pages_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> bytes_{0};
};

// Debian's broker on a free loopback port, and the controller's MQTT client
// connected to it.
class ConnectedMqttClient {
public:
    explicit ConnectedMqttClient(Controller& controller)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        QFile conf(folder_.filePath(QStringLiteral("mosquitto.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\nuser %2\n")
                       .arg(port)
                       .arg(qEnvironmentVariable("USER", QStringLiteral("root")))
                       .toUtf8());
        conf.close();
        broker_.setStandardErrorFile(QProcess::nullDevice());
        broker_.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), conf.fileName()});
        MqttOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port;
        options.node = QStringLiteral("bench");
        QElapsedTimer waited;
        waited.start();
        // The broker takes a moment to listen: the client tries again.
        client_ = std::make_unique<MqttClient>(controller, options, MqttClient::Hooks{});
        client_->start();
        while (!client_->connected() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!client_->connected())
            qFatal("%s", qPrintable(client_->statusLine()));
    }
    ~ConnectedMqttClient()
    {
        client_.reset();
        broker_.terminate();
        broker_.waitForFinished();
    }

private:
    QTemporaryDir folder_;
    QProcess broker_;
    std::unique_ptr<MqttClient> client_;
};

// A Modbus/TCP I/O module on loopback, on a thread of its own: it answers
// every read of its five inputs with another value (inputs 1 and 3 on, then
// off), so that each poll changes the outputs and a write follows, and every
// write as done.
class AnsweringModule {
public:
    AnsweringModule()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 1) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("the module cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~AnsweringModule()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (const int c = connection_.load(); c >= 0)
            ::shutdown(c, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    std::int64_t requests() const { return requests_.load(); }

private:
    void serve()
    {
        const int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0)
            return;
        connection_ = c;
        const int on = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ModbusFrameReader reader;
        char buffer[512];
        bool inputsOn = false;
        for (;;) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0 || !reader.take(QByteArrayView(buffer, n)))
                break;
            for (ModbusFrame& f : reader.takeFrames()) {
                ++requests_;
                ModbusPdu answer{f.pdu.functionCode, f.pdu.data.left(4)};
                if (f.pdu.functionCode == static_cast<std::uint8_t>(ModbusFunction::ReadDiscreteInputs)) {
                    inputsOn = !inputsOn;
                    answer.data = QByteArray::fromHex(inputsOn ? "0105" : "0100");
                }
                const QByteArray bytes = modbusTcpFrame({f.transaction, f.unit, answer});
                if (::send(c, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) != bytes.size())
                    break;
            }
        }
        connection_ = -1;
        ::close(c);
    }

    int listener_ = -1;
    std::atomic<int> connection_{-1};
    std::uint16_t port_ = 0;
    std::atomic<std::int64_t> requests_{0};
    std::thread thread_;
};

// The controller's port served by one backend, as LinuxPort serves the
// selected one.
class BackendPort final : public PortIo {
public:
    explicit BackendPort(PortBackend& backend) : backend_(backend) {}
    std::uint8_t portIn(std::uint16_t address) override { return backend_.in(address - base_); }
    void portOut(std::uint16_t address, std::uint8_t value) override { backend_.out(address - base_, value); }
    void selectBase(std::uint16_t base) override { base_ = base; }

private:
    PortBackend& backend_;
    std::uint16_t base_ = 0;
};

// modbusRate: -1 no server; else the server listens, with a client polling
// that many times a second.
// changingInputs: inputs 1 and 3 change at every scan; traced: the trace
// recorder (as the window has it) records every change.
// mqtt: -1 none; 0 input 4 changing without a client; 1 input 4 changing
// with a connected MQTT client.
// backend: the port's backend in place of the memory port.
void runScan(benchmark::State& state, EventPump* inner, bool calendar, int modbusRate = -1,
             bool changingInputs = false, bool traced = false, int mqtt = -1, PortBackend* backend = nullptr,
             QtTimerService* backendTimers = nullptr, int webPages = -1)
{
    MemoryPort port;
    std::optional<BackendPort> served;
    if (backend)
        served.emplace(*backend);
    SystemClock clock;
    QtTimerService ownTimers;
    QtTimerService& timers = backendTimers ? *backendTimers : ownTimers;
    NullSound sound;
    NoDialogs dialogs;
    StoppingPump pump(inner);
    Session session(Services{served ? static_cast<PortIo&>(*served) : port, clock, pump, timers, sound, dialogs});
    Controller& controller = session.controller();
    pump.controller = &controller;
    if (changingInputs)
        pump.port = &port;
    TraceRecorder trace(clock, TraceRecorder::DefaultCapacity);
    if (traced)
        controller.setTrace(&trace);
    session.startUp();
    session.schedule().setRefreshEnabled(calendar);
    session.fields().code.set(bench::mixedProgram());
    port.set(633, 0x58); // inputs 1, 2 and 4 on
    std::unique_ptr<PolledModbusServer> polled;
    if (modbusRate >= 0)
        polled = std::make_unique<PolledModbusServer>(controller, timers, modbusRate);
    if (mqtt >= 0)
        pump.slowFlipPort = &port;
    std::unique_ptr<ConnectedMqttClient> client;
    if (mqtt > 0)
        client = std::make_unique<ConnectedMqttClient>(controller);
    if (webPages >= 0)
        pump.slowFlipPort = &port;
    std::unique_ptr<WatchedWebServer> web;
    if (webPages > 0)
        web = std::make_unique<WatchedWebServer>(controller, timers, webPages);

    std::uint64_t steps = 0;
    for (auto _ : state) {
        pump.arm(2'000'000);
        const std::uint64_t before = controller.evaluationSteps();
        controller.run();
        steps += controller.evaluationSteps() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
    if (polled)
        state.counters["requests"] = static_cast<double>(polled->requests());
    if (web)
        state.counters["event_bytes"] = static_cast<double>(web->bytes());
    if (traced)
        state.counters["changes_per_scan"] = static_cast<double>(trace.end()) / static_cast<double>(controller.completedScans());
    if (changingInputs)
        state.counters["steps_per_scan"] = static_cast<double>(steps) / static_cast<double>(controller.completedScans());
}

void engine(benchmark::State& state) { runScan(state, nullptr, true); }
void engineNoCalendar(benchmark::State& state) { runScan(state, nullptr, false); }
void engineInputsChanging(benchmark::State& state) { runScan(state, nullptr, true, -1, true, false); }
void engineInputsChangingTraced(benchmark::State& state) { runScan(state, nullptr, true, -1, true, true); }
void qtPump(benchmark::State& state)
{
    QtEventPump qt;
    runScan(state, &qt, true);
}
void qtPumpModbus(benchmark::State& state)
{
    QtEventPump qt;
    runScan(state, &qt, true, static_cast<int>(state.range(0)));
}
void qtPumpMqtt(benchmark::State& state)
{
    QtEventPump qt;
    runScan(state, &qt, true, -1, false, false, static_cast<int>(state.range(0)));
}
void qtPumpSimulatedPort(benchmark::State& state)
{
    QTemporaryDir folder;
    SystemClock clock;
    SimulatedPort simulated(632, SimulatedPortPlace{folder.path() + QStringLiteral("/zendrell"), ::geteuid()}, clock);
    QtEventPump qt;
    runScan(state, &qt, true, -1, false, false, -1, &simulated);
}
// A Modbus/TCP module polled every range(0) ms, its inputs changing at every
// poll, each change written back.
void qtPumpModule(benchmark::State& state)
{
    AnsweringModule module;
    QtTimerService timers;
    ModbusModuleConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.port = module.port();
    config.pollMs = static_cast<int>(state.range(0));
    ModbusModulePort port(config, timers, std::make_unique<ModbusModuleTcpLink>());
    QtEventPump qt;
    runScan(state, &qt, true, -1, false, false, -1, &port, &timers);
    if (port.failing())
        state.SkipWithError(qPrintable(port.failure()));
    state.counters["module_requests"] = static_cast<double>(module.requests());
}

void qtPumpWeb(benchmark::State& state)
{
    QtEventPump qt;
    runScan(state, &qt, true, -1, false, false, -1, nullptr, nullptr, static_cast<int>(state.range(0)));
}

// Forwards every yield to an inner pump and ends the polling after a number
// of passes; optionally flips an input at every pass, so that the lamps and
// read-outs change each time.
class PollStoppingPump final : public EventPump {
public:
    explicit PollStoppingPump(EventPump* inner) : inner_(inner) {}
    void yielded() override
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
// The trace's cost: the same scans with the inputs changing at every scan,
// without and with the recorder.
BENCHMARK(engineInputsChanging)->Name("BM_Scan/engine_inputs_changing")->Unit(benchmark::kMillisecond);
BENCHMARK(engineInputsChangingTraced)->Name("BM_Scan/engine_inputs_changing_traced")->Unit(benchmark::kMillisecond);
BENCHMARK(qtPump)->Name("BM_Scan/qt_pump")->Unit(benchmark::kMillisecond);
// The server listening, with a client connected that polls 0 or 100 times a second.
BENCHMARK(qtPumpModbus)->Name("BM_Scan/qt_pump_modbus")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
// Inputs changing, without (0) and with (1) an MQTT client connected to a broker.
BENCHMARK(qtPumpMqtt)->Name("BM_Scan/qt_pump_mqtt")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The port's backend: the simulated port's file, and a Modbus/TCP module on
// loopback polled every 10 or 2 ms.
BENCHMARK(qtPumpSimulatedPort)->Name("BM_Scan/qt_pump_simulated_port")->Unit(benchmark::kMillisecond);
BENCHMARK(qtPumpModule)->Name("BM_Scan/qt_pump_module")->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond);
// Input 4 changing, with no page (0) and with three pages (3) reading the
// web monitor's event stream.
BENCHMARK(qtPumpWeb)->Name("BM_Scan/qt_pump_web")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
