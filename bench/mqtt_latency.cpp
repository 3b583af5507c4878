// zendrell-mqtt-latency: how soon a pin change reaches an MQTT subscriber.
//
//   zendrell-mqtt-latency [--changes N] [--exe PATH]
//
// Starts Debian's broker (/usr/sbin/mosquitto) on a free loopback port and
// zendrell-run with --mqtt on the scan benchmark's 100-line program, on a
// simulated port in a private XDG_RUNTIME_DIR. It subscribes to the inputs'
// topics itself (libmosquitto), then N times (1000) changes one of the five
// input pins in the port file, as zendrell-port does, and waits for that
// input's message. The inputs take turns, and each changes at most every
// 60 ms, so that no change waits for the 50 ms that a topic's messages keep
// apart. Prints the 50th and 99th percentiles and the largest time, in
// microseconds.

#include "platform/port/simulated_port.h"
#include "scan_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mosquitto.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zendrell;
using Steady = std::chrono::steady_clock;

namespace {

// Input n's pin: 15, 13, 12, 10, 11 (setPinLevel applies pin 11's inversion).
constexpr std::array InputPins{0, 15, 13, 12, 10, 11};

struct Received {
    std::array<QByteArray, 6> last; // by input number
    std::array<Steady::time_point, 6> at;
};

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int changes = 1000;
    QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/zendrell-run");
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--changes")
            changes = args[i + 1].toInt();
        else if (args[i] == u"--exe")
            exe = args[i + 1];
    }
    if (!QFileInfo(exe).isExecutable() || changes <= 0) {
        std::fprintf(stderr, "zendrell-mqtt-latency: no zendrell-run at %s; give --exe PATH\n", qPrintable(exe));
        return 2;
    }

    QTemporaryDir work;
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    const quint16 brokerPort = freePort();
    if (!QDir().mkdir(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeFile(work.filePath(QStringLiteral("latency.cde")), bench::mixedProgram())
        || !writeFile(work.filePath(QStringLiteral("mosquitto.conf")),
                      QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\nuser %2\n")
                          .arg(brokerPort)
                          .arg(qEnvironmentVariable("USER", QStringLiteral("root"))))) {
        std::fprintf(stderr, "zendrell-mqtt-latency: cannot prepare %s\n", qPrintable(work.path()));
        return 1;
    }

    QProcess broker;
    broker.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    broker.setStandardErrorFile(QProcess::nullDevice());
    broker.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), work.filePath(QStringLiteral("mosquitto.conf"))});

    QProcess controller;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    controller.setProcessEnvironment(env);
    controller.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    controller.setStandardOutputFile(QProcess::nullDevice());
    controller.setStandardErrorFile(work.filePath(QStringLiteral("errors.txt")));
    controller.start(exe, {QStringLiteral("--port"), QStringLiteral("4660"), QStringLiteral("--mqtt"),
                           QStringLiteral("127.0.0.1:%1").arg(brokerPort), QStringLiteral("--mqtt-node"),
                           QStringLiteral("latency"), work.filePath(QStringLiteral("latency.cde"))});

    mosquitto_lib_init();
    Received received;
    mosquitto* mosq = mosquitto_new("zendrell-mqtt-latency", true, &received);
    mosquitto_message_callback_set(mosq, [](mosquitto*, void* data, const mosquitto_message* m) {
        auto& r = *static_cast<Received*>(data);
        const QByteArray topic(m->topic);
        const int n = topic.mid(topic.lastIndexOf('/') + 1).toInt();
        if (n >= 1 && n <= 5) {
            r.last[static_cast<std::size_t>(n)] = QByteArray(static_cast<const char*>(m->payload), m->payloadlen);
            r.at[static_cast<std::size_t>(n)] = Steady::now();
        }
    });
    const auto deadline = Steady::now() + std::chrono::seconds(20);
    while (mosquitto_connect(mosq, "127.0.0.1", brokerPort, 30) != MOSQ_ERR_SUCCESS) {
        if (Steady::now() > deadline) {
            std::fprintf(stderr, "zendrell-mqtt-latency: no broker\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    mosquitto_subscribe(mosq, nullptr, "zendrell/latency/input/+", 0);
    // The controller's first states: it runs and is connected.
    auto allKnown = [&] {
        for (int n = 1; n <= 5; ++n) {
            if (received.last[static_cast<std::size_t>(n)].isEmpty())
                return false;
        }
        return true;
    };
    while (!allKnown()) {
        mosquitto_loop(mosq, 10, 1);
        if (Steady::now() > deadline) {
            std::fprintf(stderr, "zendrell-mqtt-latency: zendrell-run published nothing (see its errors)\n");
            return 1;
        }
    }

    const SimulatedPortPlace place{runtime + QStringLiteral("/zendrell"), ::geteuid()};
    const SystemClock clock;
    SimulatedPort port(4660, place, clock, SimulatedPort::Role::PinDriver);
    std::array<bool, 6> level{};
    for (int n = 1; n <= 5; ++n)
        level[static_cast<std::size_t>(n)] = received.last[static_cast<std::size_t>(n)] == "ON";

    std::vector<double> times;
    int lost = 0;
    for (int i = 0; i < changes; ++i) {
        const int n = 1 + i % 5;
        const auto k = static_cast<std::size_t>(n);
        level[k] = !level[k];
        const QByteArray want = level[k] ? "ON" : "OFF";
        const auto begin = Steady::now();
        port.setPinLevel(InputPins[k], level[k]);
        while (received.last[k] != want && Steady::now() - begin < std::chrono::seconds(2))
            mosquitto_loop(mosq, 1, 1);
        if (received.last[k] == want)
            times.push_back(std::chrono::duration<double, std::micro>(received.at[k] - begin).count());
        else
            ++lost;
        // Each input changes every 60 ms at the most.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(12));
    }
    mosquitto_disconnect(mosq);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    controller.terminate();
    controller.waitForFinished();
    broker.terminate();
    broker.waitForFinished();

    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::fprintf(stderr, "zendrell-mqtt-latency: no change arrived\n");
        return 1;
    }
    auto percentile = [&](double p) { return times[static_cast<std::size_t>(p * static_cast<double>(times.size() - 1))]; };
    std::printf("pin change to MQTT message, %zu changes: p50 %.0f us, p99 %.0f us, max %.0f us, lost %d\n",
                times.size(), percentile(0.5), percentile(0.99), times.back(), lost);
    return lost == 0 ? 0 : 1;
}
