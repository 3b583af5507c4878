#pragma once

#include "cli/modbus_options.h"
#include "cli/mqtt_options.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zendrell {

// The window's command line, read before the Qt application object is built,
// so that --help and --version need no display. Qt's own options for the
// window (-platform NAME, -style NAME, -reverse ...) pass: the application
// object takes them afterwards.
struct WindowOptions {
    enum class Action { Open, Help, Version };
    Action action = Action::Open;
    // A controller program file to load in place of the one last saved.
    QString programFile;
    // Run pressed once the window shows (a panel PC starting its program at boot).
    bool runAtStart = false;
    ModbusOptions modbus{}; // --modbus, --modbus-write, --modbus-idle
    MqttOptions mqtt{};     // --mqtt and its options
    // --cycle: nanoseconds per scan; 0 scans without pause.
    std::int64_t cycleNs = 0;
};

// Parses the arguments without the program name. On failure returns nothing
// and sets `error` to the problem, without the program's name.
std::optional<WindowOptions> parseWindowArguments(const QStringList& args, QString* error);

// What --help prints.
QString windowHelpText();

} // namespace zendrell
