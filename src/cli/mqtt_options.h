#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace zendrell {

// The MQTT client options of zendrell and zendrell-run.
struct MqttOptions {
    QString host;          // --mqtt [USER@]HOST[:PORT]: off while empty
    QString user;
    quint16 port = 0;      // 0: 1883, or 8883 with TLS
    QString node;          // --mqtt-node: empty for the host name
    bool writesAllowed = false; // --mqtt-write
    bool tls = false;           // --mqtt-tls
    QString caFile;             // --mqtt-cafile: empty for the system's CAs
    QString passwordFile;       // --mqtt-password-file
    // The password, from the file or ZENDRELL_MQTT_PASSWORD (loadMqttPassword).
    QByteArray password;

    bool enabled() const { return !host.isEmpty(); }
    quint16 brokerPort() const { return port ? port : (tls ? 8883 : 1883); }
    // "broker.lan:1883", "[::1]:1883"
    QString brokerText() const;
};

// The environment variable that may hold the broker's password.
inline constexpr char MqttPasswordVariable[] = "ZENDRELL_MQTT_PASSWORD";

// Takes one of the MQTT options at args[i] (a value also as
// "--option=VALUE"), leaving i at its last argument. Returns false when
// args[i] is none of them; sets `error` for a bad value.
bool takeMqttOption(const QStringList& args, qsizetype& i, MqttOptions& options, QString& error);

// After the last argument: the other options need --mqtt; the node name
// defaults to the host name (its other characters made '-').
bool mqttOptionsComplete(MqttOptions& options, QString& error);

// Reads the password from --mqtt-password-file (refused when its group or
// others may read it, or it is no regular file) or from the environment
// (`environment` reads a variable). A password needs a user name.
bool loadMqttPassword(MqttOptions& options, const std::function<QByteArray(const char*)>& environment,
                      QString& error);

// The options' lines of --help, each ending in a line break.
QString mqttHelpText();

} // namespace zendrell
