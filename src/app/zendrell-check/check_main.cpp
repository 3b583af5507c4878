// zendrell-check: checks a controller program against scenarios in
// simulated time.
#include "scenario_check.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zendrell"));
    // The arguments as the system gives them (a file name need not be UTF-8).
    QByteArrayList args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zendrell::runScenarioCheck(args, out, err);
}
