#pragma once

#include "cli/modbus_options.h"
#include "cli/mqtt_options.h"
#include "cli/trace_options.h"
#include "headless_runner.h"

#include <QByteArrayList>
#include <optional>

namespace zendrell {

// zendrell-run's command line: the run's options and the services beside it.
struct RunnerOptions : RunOptions {
    ModbusOptions modbus{}; // --modbus, --modbus-write, --modbus-idle
    MqttOptions mqtt{};     // --mqtt and its options
    TraceOptions trace{}; // --trace, --trace-overwrite, --trace-max-mb
    // Run the file, or print the help or the version and exit.
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
};

// Parses `[--port LPT1|LPT2|ADDRESS] [--cycle MS] [--modbus [ADDRESS:]PORT [--modbus-write]
// [--modbus-idle SECONDS]] [--trace FILE [--trace-overwrite] [--trace-max-mb MIB]]
// CODE_FILE|PROGRAM.prg`, --help or
// --version (arguments without the program name, as the system gives them;
// "--" ends the options). On failure returns nothing and sets `error` to the
// problem, without the program's name.
std::optional<RunnerOptions> parseRunnerArguments(const QByteArrayList& args, QString* error);

// What --help prints.
QString runnerHelpText();

} // namespace zendrell
