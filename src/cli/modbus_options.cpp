/*
 * Reads the Modbus/TCP options into one ModbusOptions and formats an endpoint back to text.
 * takeModbusOption handles one argument at a time and reports a bad value through `error` while
 * still returning true. What the options need of each other is left to modbusOptionsComplete,
 * which has to run after the last argument because they may come in either order.
 */
#include "modbus_options.h"

#include "cli/command_line.h"

namespace zendrell {

namespace {

constexpr int MaxIdleSeconds = 3600;

// Also reads the seconds of --modbus-idle. Empty text passes the loop but fails the conversion, as
// does a number too large for uint.
std::optional<quint16> portNumber(const QString& text)
{
    bool ok = false;
    const uint n = text.toUInt(&ok, 10);
    // Digits only: toUInt would take a sign or blanks.
    for (QChar c : text) {
        // isDigit() is also true for the digits of other scripts, so the code is held to ASCII as
        // well.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    if (!ok || n < 1 || n > 65535)
        return std::nullopt;
    return static_cast<quint16>(n);
}

} // namespace

QString ModbusEndpoint::text() const
{
    // The brackets keep the port apart from the address's own colons, and give text that
    // parseModbusEndpoint reads back.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

std::optional<ModbusEndpoint> parseModbusEndpoint(const QString& text, QString* error)
{
    ModbusEndpoint endpoint;
    QString portText = text;
    // The last colon is the one before the port: "[::1]:1502" splits into "[::1]" and "1502".
    // Without a colon the whole text is the port, and the address stays the local host.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        QString host = text.left(colon);
        portText = text.mid(colon + 1);
        const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
        if (bracketed)
            host = host.mid(1, host.size() - 2);
        QHostAddress address;
        // An IPv6 address has colons of its own: it must be in brackets.
        const bool ok = address.setAddress(host)
                        && (address.protocol() == QAbstractSocket::IPv6Protocol) == bracketed;
        if (!ok) {
            *error = QStringLiteral("bad address '%1' for --modbus: an IPv4 address, or an IPv6 one in brackets, "
                                    "before ':PORT'")
                         .arg(text);
            return std::nullopt;
        }
        endpoint.address = address;
    }
    const std::optional<quint16> port = portNumber(portText);
    if (!port) {
        *error = QStringLiteral("bad port '%1' for --modbus: a number from 1 to 65535").arg(portText);
        return std::nullopt;
    }
    endpoint.port = *port;
    return endpoint;
}

bool takeModbusOption(const QStringList& args, qsizetype& i, ModbusOptions& options, QString& error)
{
    if (args[i] == u"--modbus-write") {
        options.writesAllowed = true;
        return true;
    }
    std::optional<QString> value;
    if (takeOptionValue(args, i, u"--modbus", value)) {
        if (!value) {
            error = QStringLiteral("option '--modbus' requires an argument");
            return true;
        }
        // A refused value clears an endpoint taken earlier, as the result is then empty.
        options.endpoint = parseModbusEndpoint(*value, &error);
        return true;
    }
    if (takeOptionValue(args, i, u"--modbus-idle", value)) {
        if (!value) {
            error = QStringLiteral("option '--modbus-idle' requires an argument");
            return true;
        }
        // portNumber gives the digit check and the lower limit of 1; 3601 to 65535 pass it and are
        // refused by the second test.
        const std::optional<quint16> seconds = portNumber(*value);
        if (!seconds || *seconds > MaxIdleSeconds) {
            error = QStringLiteral("bad time '%1' for --modbus-idle: seconds, from 1 to %2").arg(*value).arg(MaxIdleSeconds);
            return true;
        }
        options.idleSeconds = *seconds;
        // Kept apart from the seconds, since a given 60 looks the same as the default.
        options.idleGiven = true;
        return true;
    }
    return false;
}

bool modbusOptionsComplete(const ModbusOptions& options, QString& error)
{
    if (options.endpoint)
        return true;
    if (options.writesAllowed)
        error = QStringLiteral("option '--modbus-write' needs '--modbus'");
    else if (options.idleGiven)
        error = QStringLiteral("option '--modbus-idle' needs '--modbus'");
    // `error` must be empty on entry: text left from before would count as a failure here.
    return error.isEmpty();
}

QString modbusHelpText()
{
    return QStringLiteral(
        "      --modbus [ADDRESS:]PORT\n"
        "                   serve the points, presets and counts to Modbus/TCP\n"
        "                   clients on PORT of ADDRESS (127.0.0.1 unless named;\n"
        "                   0.0.0.0 for every IPv4 address, [::1] for IPv6)\n"
        "      --modbus-write\n"
        "                   let the clients write the latches 9-15 and the presets\n"
        "      --modbus-idle SECONDS\n"
        "                   drop a client that sends no request for SECONDS\n"
        "                   (default 60)\n");
}

} // namespace zendrell
