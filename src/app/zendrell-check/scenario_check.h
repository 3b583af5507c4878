#pragma once

#include <QByteArrayList>
#include <QTextStream>

namespace zendrell {

// zendrell-check: plays each scenario against the program as zendrell-run
// runs it, on a simulated port and a simulated clock, and prints a line per
// unmet expectation ("motor.scenario:7: at 0.7 s expected data 00000001, saw
// 00000010") and the summary "N passed, N failed" (expectations) on `out`;
// `--junit FILE` also writes JUnit XML, a test case per scenario. Bad
// arguments, scenarios that do not parse and programs that do not load go to
// `err`. Returns the exit status: 0 all met, 1 an expectation unmet, 2 bad
// arguments (a scenario that does not parse, a program that does not load).
int runScenarioCheck(const QByteArrayList& args, QTextStream& out, QTextStream& err);

// What --help prints.
QString checkHelpText();

} // namespace zendrell
