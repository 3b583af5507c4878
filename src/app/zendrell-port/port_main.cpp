// zendrell-port: shows or drives a simulated parallel port from a shell.
#include "host/clock.h"
#include "app/zendrell-port/port_tool.h"
#include "cli/standard_streams.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// First of all, before any library sets itself up: closed standard streams
// are /dev/null, so that no file opened later takes their numbers.
[[gnu::used, gnu::section(".preinit_array")]] static void (*earlyStandardStreams)(int, char**, char**) =
    [](int, char**, char**) { zendrell::openClosedStandardStreams(); };

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const zendrell::SystemClock clock;
    return zendrell::runPortTool(args, zendrell::SimulatedPortPlace::standard(), clock, out, err);
}
