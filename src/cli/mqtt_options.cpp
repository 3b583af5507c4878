/*
 * Collects the MQTT options, checks them in stages and finds the broker password. takeMqttOption
 * stores one argument at a time; mqttOptionsComplete then checks the combination and fills in a
 * missing node name. loadMqttPassword is a separate step that needs the user name and password
 * file already read. All of them work on one MqttOptions, in which a non-empty host means that
 * MQTT is on.
 */
#include "mqtt_options.h"

#include "cli/secret_file.h"

#include "fieldbus/mqtt_feed.h"
#include "cli/command_line.h"

#include <QHostAddress>
#include <QSysInfo>

namespace zendrell {

namespace {


// Takes IPv4 addresses too, as they are digits and dots. A colon is not allowed, so an IPv6
// address without brackets fails here: "::1:1883" leaves "::1" as the host. 253 characters is the
// limit for a DNS name.
bool validHostName(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
                        || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Splits [USER@]HOST[:PORT] from the left: first the user, then the host, then the port. The user
// and port are stored as they are found, so after a refusal `options` may be partly changed and
// should not be used.
bool parseBroker(const QString& text, MqttOptions& options, QString& error)
{
    QString rest = text;
    // The last '@' divides, so a user name may hold one itself: "a@b@host" gives the user "a@b"
    // and the host "host".
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        options.user = rest.left(at);
        rest = rest.mid(at + 1);
        if (options.user.isEmpty()) {
            error = QStringLiteral("empty user name in '%1' for --mqtt").arg(text);
            return false;
        }
    }
    QString host = rest;
    QString portText;
    // Tells "host" from "host:", which both leave portText empty: the first takes the default
    // port, the second is an error.
    bool portGiven = false; // a ':' after the host
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        host = close > 0 ? rest.mid(1, close - 1) : QString();
        const QString after = close > 0 ? rest.mid(close + 1) : QString();
        // After the bracket only nothing or ":PORT" may follow, so "[::1]1883" is refused, and so
        // is a name or an IPv4 address in brackets.
        if (close < 0 || (!after.isEmpty() && !after.startsWith(u':'))
            || QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol) {
            error = QStringLiteral("bad broker '%1' for --mqtt: an IPv6 address goes in brackets, [::1]:1883")
                        .arg(text);
            return false;
        }
        portText = after.mid(1);
        portGiven = after.startsWith(u':');
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon >= 0) {
            host = rest.left(colon);
            portText = rest.mid(colon + 1);
            portGiven = true;
        }
        if (!validHostName(host)) {
            error = QStringLiteral("bad broker host '%1' for --mqtt: a host name or an address").arg(host);
            return false;
        }
    }
    if (portGiven && portText.isEmpty()) {
        error = QStringLiteral("no port after the ':' in '%1' for --mqtt: a number from 1 to 65535, or no ':'")
                    .arg(text);
        return false;
    }
    if (portGiven) {
        bool ok = true;
        for (QChar c : portText)
            ok = ok && c.unicode() >= '0' && c.unicode() <= '9';
        // More than five characters count as 0, which the range test refuses, so "001883" is bad
        // although its value would fit.
        const uint port = ok && portText.size() <= 5 ? portText.toUInt() : 0;
        if (port < 1 || port > 65535) {
            error = QStringLiteral("bad port '%1' for --mqtt: a number from 1 to 65535").arg(portText);
            return false;
        }
        options.port = static_cast<quint16>(port);
    }
    // The host is stored without brackets, and last: enabled() looks at it, so a refused broker
    // does not turn MQTT on.
    options.host = host;
    return true;
}

} // namespace

QString MqttOptions::brokerText() const
{
    // Only an IPv6 host can hold a colon, as validHostName refuses one; the brackets parseBroker
    // removed are put back.
    const bool v6 = host.contains(u':');
    return QStringLiteral("%1:%2").arg(v6 ? u'[' + host + u']' : host).arg(brokerPort());
}

bool takeMqttOption(const QStringList& args, qsizetype& i, MqttOptions& options, QString& error)
{
    if (args[i] == u"--mqtt-write") {
        options.writesAllowed = true;
        return true;
    }
    if (args[i] == u"--mqtt-tls") {
        options.tls = true;
        return true;
    }
    if (args[i] == u"--mqtt-password") {
        error = QStringLiteral("no password on the command line (others see it): use --mqtt-password-file FILE "
                               "or %1")
                    .arg(QLatin1String(MqttPasswordVariable));
        return true;
    }
    // The four options that take a value share the check for a missing one; an empty value, as in
    // "--mqtt=", counts as missing.
    for (const char16_t* name : {u"--mqtt", u"--mqtt-node", u"--mqtt-cafile", u"--mqtt-password-file"}) {
        std::optional<QString> value;
        if (!takeOptionValue(args, i, name, value))
            continue;
        const QString option = QString::fromUtf16(name);
        if (!value || value->isEmpty()) {
            error = QStringLiteral("option '%1' requires an argument").arg(option);
            return true;
        }
        if (option == u"--mqtt") {
            // The result can be dropped because parseBroker sets `error` whenever it fails, and
            // the caller goes by that.
            parseBroker(*value, options, error);
        } else if (option == u"--mqtt-node") {
            if (!validMqttNode(*value))
                error = QStringLiteral("bad node name '%1' for --mqtt-node: letters, digits, '_' and '-' only")
                            .arg(*value);
            // Stored even when the name is bad; the error already set makes the caller refuse the
            // argument.
            options.node = *value;
        } else if (option == u"--mqtt-cafile") {
            options.caFile = *value;
        } else {
            options.passwordFile = *value;
        }
        return true;
    }
    return false;
}

bool mqttOptionsComplete(MqttOptions& options, QString& error)
{
    if (!options.enabled()) {
        // Names the first option found in this fixed order, not in the order typed, so that one
        // problem is reported at a time. With none given, MQTT is simply off and the options are
        // complete.
        const char* given = options.writesAllowed           ? "--mqtt-write"
                            : options.tls                   ? "--mqtt-tls"
                            : !options.node.isEmpty()       ? "--mqtt-node"
                            : !options.caFile.isEmpty()     ? "--mqtt-cafile"
                            : !options.passwordFile.isEmpty() ? "--mqtt-password-file"
                                                              : nullptr;
        if (given)
            error = QStringLiteral("option '%1' needs '--mqtt'").arg(QLatin1String(given));
        return !given;
    }
    if (!options.caFile.isEmpty() && !options.tls) {
        error = QStringLiteral("option '--mqtt-cafile' needs '--mqtt-tls'");
        return false;
    }
    // The default has to wait until the last argument, when it is known that no --mqtt-node
    // follows. It is not looked up while MQTT is off.
    if (options.node.isEmpty())
        options.node = mqttNodeFromHostName(QSysInfo::machineHostName());
    return true;
}

bool loadMqttPassword(MqttOptions& options, const std::function<QByteArray(const char*)>& environment,
                      QString& error)
{
    // A named file wins over the environment: if it can't be read the call fails, and the variable
    // is not tried instead.
    if (!options.passwordFile.isEmpty()) {
        const std::optional<QByteArray> password = readSecretFile(options.passwordFile, u"password", error);
        if (!password)
            return false;
        options.password = *password;
    } else {
        options.password = environment(MqttPasswordVariable);
    }
    // Applies to both sources, so a password in the environment without a user name is refused
    // too. No password at all is accepted, with or without a user.
    if (!options.password.isEmpty() && options.user.isEmpty()) {
        error = QStringLiteral("a password needs a user name: --mqtt USER@HOST");
        return false;
    }
    return true;
}

// The functions hold a reference to `options`, which must outlive the group. The completing step
// also writes to it, for the default node name.
OptionGroup mqttOptions(MqttOptions& options)
{
    return {[&options](const QStringList& args, qsizetype& i, QString& error) {
                return takeResult(takeMqttOption(args, i, options, error), error);
            },
            [&options](QString& error) { return mqttOptionsComplete(options, error); }, mqttHelpText()};
}

QString mqttHelpText()
{
    return QStringLiteral(
        "      --mqtt [USER@]HOST[:PORT]\n"
        "                   publish the points to the MQTT broker on HOST (port\n"
        "                   1883, or 8883 with --mqtt-tls) under zendrell/NODE/,\n"
        "                   with Home Assistant's discovery\n"
        "      --mqtt-node NAME\n"
        "                   the node's name in the topics (letters, digits, '_'\n"
        "                   and '-'; default: the host name)\n"
        "      --mqtt-write\n"
        "                   let MQTT clients set the latches 9-15 and the presets\n"
        "      --mqtt-password-file FILE\n"
        "                   the broker password, from a file of yours only you\n"
        "                   can read and write (or the ZENDRELL_MQTT_PASSWORD\n"
        "                   environment variable)\n"
        "      --mqtt-tls\n"
        "                   connect with TLS, the broker's name checked\n"
        "      --mqtt-cafile FILE\n"
        "                   the CA certificates to check the broker with\n"
        "                   (default: the system's)\n");
}

} // namespace zendrell
