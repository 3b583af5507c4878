// zendrell-port: shows or drives a simulated parallel port from a shell.
#include "host/clock.h"
#include "app/zendrell-port/port_tool.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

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
