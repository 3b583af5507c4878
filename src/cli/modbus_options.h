#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

namespace zendrell {

// Where the Modbus/TCP server listens: an IP address (127.0.0.1 unless
// another is named) and a port.
struct ModbusEndpoint {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
    // "127.0.0.1:1502", "[::1]:1502"
    QString text() const;
};

// "[ADDRESS:]PORT": PORT 1-65535; ADDRESS an IPv4 address, or an IPv6 one in
// brackets ("[::1]:1502"). Nothing, and the problem in `error`, for anything
// else.
std::optional<ModbusEndpoint> parseModbusEndpoint(const QString& text, QString* error);

// The Modbus/TCP options of zendrell and zendrell-run.
struct ModbusOptions {
    std::optional<ModbusEndpoint> endpoint; // --modbus: off without it
    bool writesAllowed = false;             // --modbus-write
    int idleSeconds = 60;                   // --modbus-idle
    bool idleGiven = false;
};

// Takes --modbus [ADDRESS:]PORT, --modbus-write or --modbus-idle SECONDS at
// args[i] (a value also as "--option=VALUE"), leaving i at its last argument.
// Returns false when args[i] is none of them; sets `error` for a bad value.
bool takeModbusOption(const QStringList& args, qsizetype& i, ModbusOptions& options, QString& error);

// After the last argument: --modbus-write and --modbus-idle need --modbus.
bool modbusOptionsComplete(const ModbusOptions& options, QString& error);

// The options' lines of --help, each ending in a line break.
QString modbusHelpText();

} // namespace zendrell
