/*
 * Checks how the MQTT options become a broker, user and node, and where the password comes from.
 * Arguments go one at a time through takeMqttOption, and mqttOptionsComplete then judges the
 * finished set, since some options need others. The password is loaded in a separate step, from a
 * file or from a lookup function that stands for the environment. Both tests use tables whose rows
 * start from fresh options.
 */
#include "cli/mqtt_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zendrell;

namespace {

// Parses the arguments as the executables do; the error, or empty.
QString parse(const QStringList& args, MqttOptions& options)
{
    QString error;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A false return means the argument is not an MQTT option; a bad one is taken but leaves
        // an error. The call also moves i past a separate value, or "broker.lan" after "--mqtt"
        // would come round again as an argument of its own.
        if (!takeMqttOption(args, i, options, error))
            return QStringLiteral("not taken: ") + args[i];
        if (!error.isEmpty())
            return error;
    }
    mqttOptionsComplete(options, error);
    return error;
}

} // namespace

TEST(MqttOptions, BrokerNodeAndTls)
{
    struct Case {
        QStringList args;
        QString broker; // brokerText(), or the start of the error
        QString user;
        bool ok;
    };
    // Without a port the broker gets 1883, or 8883 with TLS. An IPv6 address needs brackets, as
    // its colons would otherwise be confused with the one before the port: "[::1]:1883" passes and
    // "::1" does not.
    const Case cases[] = {
        {{"--mqtt", "broker.lan"}, "broker.lan:1883", "", true},
        {{"--mqtt=plc@broker.lan:1884"}, "broker.lan:1884", "plc", true},
        {{"--mqtt", "broker.lan", "--mqtt-tls"}, "broker.lan:8883", "", true},
        {{"--mqtt", "[::1]:1883"}, "[::1]:1883", "", true},
        {{"--mqtt", "10.0.0.2", "--mqtt-node", "shed_2", "--mqtt-write"}, "10.0.0.2:1883", "", true},
        {{"--mqtt", "broker.lan:0"}, "bad port '0'", "", false},
        {{"--mqtt", "broker.lan:"}, "bad port", "", false},
        {{"--mqtt", "@broker.lan"}, "empty user name", "", false},
        {{"--mqtt", "bro ker"}, "bad broker host", "", false},
        {{"--mqtt", "::1"}, "bad broker host", "", false},
        {{"--mqtt", "b", "--mqtt-node", "a/b"}, "bad node name 'a/b'", "", false},
        {{"--mqtt", "b", "--mqtt-cafile", "ca.pem"}, "option '--mqtt-cafile' needs '--mqtt-tls'", "", false},
        {{"--mqtt-write"}, "option '--mqtt-write' needs '--mqtt'", "", false},
        {{"--mqtt", "b", "--mqtt-password", "x"}, "no password on the command line", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        MqttOptions options;
        const QString error = parse(c.args, options);
        EXPECT_EQ(error.isEmpty(), c.ok) << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(options.brokerText(), c.broker);
            EXPECT_EQ(options.user, c.user);
            // A node name is there even in the rows that give none, so there is a default.
            EXPECT_FALSE(options.node.isEmpty());
        } else {
            EXPECT_TRUE(error.startsWith(c.broker)) << error.toStdString();
        }
    }
}

// The password comes from a file only its owner can read, or the
// environment; never without a user name.
TEST(MqttOptions, PasswordFromAFileOrTheEnvironment)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first line is the password; the expected value has neither the line end nor the
    // second line.
    file.write("s3cret\nignored\n");
    file.close();
    // Passing the lookup in keeps the test independent of the real environment. It offers a
    // password in every row, so the first row also shows that a file wins over it.
    const auto environment = [](const char* name) {
        return QByteArray(name) == MqttPasswordVariable ? QByteArray("fromenv") : QByteArray();
    };
    struct Case {
        QString user;
        QString file;
        mode_t mode;
        QByteArray password; // or the start of the error
        bool ok;
    };
    // Read permission for the group (0640) or for others (0604) is enough to refuse the file. A
    // named file that is missing is an error too, with no fall back to the environment.
    const Case cases[] = {
        {"plc", path, 0600, "s3cret", true},
        {"plc", path, 0640, "the password file", false},
        {"plc", path, 0604, "the password file", false},
        {"plc", dir.path(), 0700, "the password file", false},
        {"plc", dir.filePath(QStringLiteral("none")), 0600, "cannot read the password file", false},
        {"plc", "", 0600, "fromenv", true},
        {"", "", 0600, "a password needs a user name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        ::chmod(path.toLocal8Bit().constData(), c.mode);
        MqttOptions options;
        options.host = QStringLiteral("b");
        options.user = c.user;
        options.passwordFile = c.file;
        QString error;
        EXPECT_EQ(loadMqttPassword(options, environment, error), c.ok);
        if (c.ok)
            EXPECT_EQ(options.password, c.password);
        else
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.password))) << error.toStdString();
    }
}
