// zendrell-response: how soon an output follows an input, measured from
// outside as a machine wired to the port would see it.
//
//   zendrell-response [--window] [--cycle MS] [--samples N] [--seconds S]
//                     [--poll-us N] [--exe PATH]
//
// Starts zendrell-run (or, with --window, the window `zendrell --run` on the
// offscreen platform) on a 100-line program whose last line is
// `input 1 out 8`, on a simulated port in a private XDG_RUNTIME_DIR. Then, N
// times (10000) at random moments, it changes input 1 (pin 15) in the port
// file as zendrell-port does, and reads the data register until output 8
// follows. It prints the 50th and 99th percentiles and the largest of these
// times in microseconds. The scan runs free all the while: the rule is the
// last of 100, so an input change waits for the rest of the scan in progress
// and most of the next one.
//
// The program is found beside this executable or in ../src/app (a build
// tree); --exe names it. The data register is polled without a pause; on a
// machine whose cores are all busy, --poll-us N sleeps N microseconds between
// reads instead, so that the poll does not take the scan's core.
//
// --cycle MS runs the controller in its fixed-cycle mode. The controller's
// share of a core (user and system time from /proc/PID/stat over the
// sampling) is printed beside the times; --seconds S samples for at least S
// seconds, so that the share covers a long stretch.

#include "platform/port/simulated_port.h"
#include "scan_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <csignal>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zendrell;
using Steady = std::chrono::steady_clock;

namespace {

// 99 mixed rules (those of the scan benchmark, none of them driving output 8)
// and last the rule whose response is measured.
QString responseProgram()
{
    QStringList lines = bench::mixedProgram().split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(0, 99);
    for (QString& line : lines) {
        if (line.endsWith(QStringLiteral(" out 8")))
            line.replace(line.size() - 1, 1, QStringLiteral("7"));
    }
    lines << QStringLiteral("input 1 out 8");
    return lines.join(QStringLiteral("\r\n"));
}

QString findExecutable(const QString& given, const QString& name)
{
    if (!given.isEmpty())
        return given;
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {here + u'/' + name, here + QStringLiteral("/../src/app/") + name}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool window = false;
    int samples = 10000;
    int pollUs = 0;
    QString exe;
    QString cycle;
    double seconds = 0;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--window") {
            window = true;
        } else if (args[i] == u"--samples" && i + 1 < args.size()) {
            samples = args[++i].toInt();
        } else if (args[i] == u"--poll-us" && i + 1 < args.size()) {
            pollUs = args[++i].toInt();
        } else if (args[i] == u"--cycle" && i + 1 < args.size()) {
            cycle = args[++i];
        } else if (args[i] == u"--seconds" && i + 1 < args.size()) {
            seconds = args[++i].toDouble();
        } else if (args[i] == u"--exe" && i + 1 < args.size()) {
            exe = args[++i];
        } else {
            std::fprintf(stderr, "usage: zendrell-response [--window] [--cycle MS] [--samples N] [--seconds S] [--poll-us N] [--exe PATH]\n");
            return 2;
        }
    }
    exe = findExecutable(exe, window ? QStringLiteral("zendrell") : QStringLiteral("zendrell-run"));
    if (exe.isEmpty() || samples <= 0) {
        std::fprintf(stderr, "zendrell-response: no %s found beside this program; give --exe PATH\n",
                     window ? "zendrell" : "zendrell-run");
        return 2;
    }

    QTemporaryDir work;
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    if (!work.isValid() || !QDir().mkdir(runtime) || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeFile(work.filePath(QStringLiteral("response.cde")), responseProgram())
        || !writeFile(work.filePath(QStringLiteral("response.prg")),
                      QStringLiteral("[Zendrell]\r\nPort=LPT2\r\nFlash=500\r\nCounter1=5\r\nProgram=response.cde\r\n"))) {
        std::fprintf(stderr, "zendrell-response: cannot prepare %s\n", qPrintable(work.path()));
        return 1;
    }

    QProcess controller;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (window)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    controller.setProcessEnvironment(env);
    // The controller ends with this program, however this one ends.
    controller.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    controller.setStandardOutputFile(QProcess::nullDevice());
    controller.setStandardErrorFile(work.filePath(QStringLiteral("errors.txt")));
    QStringList controllerArgs;
    if (window)
        controllerArgs << QStringLiteral("--run");
    if (!cycle.isEmpty())
        controllerArgs << QStringLiteral("--cycle") << cycle;
    controllerArgs << work.filePath(QStringLiteral("response.prg"));
    controller.start(exe, controllerArgs);
    if (!controller.waitForStarted(10000)) {
        std::fprintf(stderr, "zendrell-response: cannot start %s\n", qPrintable(exe));
        return 1;
    }

    const SimulatedPortPlace place{runtime + QStringLiteral("/zendrell"), ::geteuid()};
    const SystemClock clock;
    // The controller makes its port file first; the pins are driven beside it.
    const auto startDeadline = Steady::now() + std::chrono::seconds(20);
    while (!QFileInfo::exists(place.fileFor(632))) {
        if (Steady::now() > startDeadline || controller.state() != QProcess::Running) {
            std::fprintf(stderr, "zendrell-response: %s made no port file\n", qPrintable(exe));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SimulatedPort port(632, place, clock, SimulatedPort::Role::PinDriver);
    ::prctl(PR_SET_TIMERSLACK, 1UL); // short sleeps as asked, not 50 us late

    // One change of input 1 and the wait for output 8; the time in
    // microseconds, or a negative number when it never followed.
    bool level = false;
    auto toggle = [&](std::chrono::milliseconds patience) {
        level = !level;
        const auto begin = Steady::now();
        port.setPinLevel(15, level);
        for (;;) {
            const bool out = (port.in(DataRegister) >> 7) & 1u;
            const auto now = Steady::now();
            if (out == level)
                return std::chrono::duration<double, std::micro>(now - begin).count();
            if (now - begin > patience)
                return -1.0;
            if (pollUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(pollUs));
        }
    };
    // The run starts once the window or the runner has read its files.
    while (toggle(std::chrono::milliseconds(200)) < 0) {
        if (Steady::now() > startDeadline || controller.state() != QProcess::Running) {
            std::fprintf(stderr, "zendrell-response: output 8 never followed input 1\n");
            return 1;
        }
    }
    for (int i = 0; i < 100; ++i)
        toggle(std::chrono::seconds(1)); // warming up

    // The controller's processor time so far, in clock ticks.
    const auto cpuTicks = [pid = controller.processId()] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1.0;
        const QByteArray text = stat.readAll();
        // The fields after the command name, which ends with the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toDouble() + fields[12].toDouble() : -1.0;
    };
    const double cpuBefore = cpuTicks();
    const auto sampleBegin = Steady::now();

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseUs(100, 2000);
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(samples));
    int lost = 0;
    for (int i = 0; i < samples || std::chrono::duration<double>(Steady::now() - sampleBegin).count() < seconds; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        const double us = toggle(std::chrono::seconds(1));
        if (us < 0)
            ++lost;
        else
            times.push_back(us);
    }

    const double cpuAfter = cpuTicks();
    const double wall = std::chrono::duration<double>(Steady::now() - sampleBegin).count();
    const double cpuShare = cpuBefore >= 0 && cpuAfter >= 0 && wall > 0
                                ? (cpuAfter - cpuBefore) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / wall * 100.0
                                : -1.0;
    controller.terminate();
    if (!controller.waitForFinished(10000))
        controller.kill();

    std::sort(times.begin(), times.end());
    std::printf("%s%s, 100-line program, output 8 following input 1 on the simulated port, %zu changes%s:\n",
                window ? "window (offscreen)" : "zendrell-run",
                cycle.isEmpty() ? ", free-running" : qPrintable(QStringLiteral(" --cycle %1").arg(cycle)),
                times.size() + static_cast<std::size_t>(lost),
                pollUs > 0 ? qPrintable(QStringLiteral(", polled every %1 us").arg(pollUs)) : "");
    // A busy machine stretches the tail: the scan and this poll each want a core.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').value(0) : QByteArray("?");
    std::printf("  p50 %.0f us   p99 %.0f us   max %.0f us   (min %.0f us; load average %s)%s\n", percentile(times, 50),
                percentile(times, 99), times.empty() ? 0.0 : times.back(), times.empty() ? 0.0 : times.front(),
                load.constData(), lost ? qPrintable(QStringLiteral("   %1 never followed within 1 s").arg(lost)) : "");
    std::printf("  controller CPU %.1f%% of a core over %.0f s\n", cpuShare, wall);
    return lost ? 1 : 0;
}
