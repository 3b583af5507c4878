#pragma once

#include "fieldbus/modbus_map.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace zendrell {

class Controller;

// One message for the broker.
struct MqttMessage {
    QByteArray topic;
    QByteArray payload;
    int qos = 0;
    bool retain = true;
};

// What a message from the broker comes to: a line for the log (an ignored
// message, once per topic) and the answer to a refused write, for the flow
// that sent it.
struct MqttReply {
    QString log;
    std::optional<MqttMessage> answer;
};

// Who a controller is on the broker.
struct MqttFeedOptions {
    QString node;               // [a-zA-Z0-9_-]+
    bool writesAllowed = false; // latch/N/set and preset/N/set are applied
    QString version;            // Zendrell's version, for the device of the discovery
};

// The controller as MQTT topics under zendrell/NODE/, and Home Assistant's
// discovery under homeassistant/. Knows nothing of the connection: the
// caller asks for the messages due (due()) as often as it likes, with the
// time, and hands over what arrives (received()).
//
//   state            online / offline (the binding publishes it, and the will)
//   input/N          ON / OFF: 1-15, 21-24, 31-34, 61-68, 71-78, 99 as a rule reads them
//   output/N         ON / OFF: 1-15, 21-24, 31-34, 41-44, 51-55, 91 as last driven
//   count/N          the counts of counters 31-34
//   preset/N         the presets 21-24, 31-34 and the flasher period (99)
//   port             the port's status in short (Home Assistant shows at most
//                    255 characters), port/attributes the whole line as JSON
//   error            the answer to a refused write (not retained)
//
// Everything else is retained and sent on change only: a topic goes at most once
// per MinIntervalMs, then with its latest value, so a value that flaps faster
// is thinned out and its final value still goes. Reads go through ModbusMap,
// and so do the writes, with the same checks as over Modbus/TCP.
class MqttFeed {
public:
    static constexpr std::int64_t MinIntervalMs = 50;
    // Topics of ignored messages remembered, so that each is logged once.
    static constexpr std::size_t MaxIgnoredRemembered = 64;

    MqttFeed(Controller& controller, MqttFeedOptions options);

    const MqttFeedOptions& options() const { return options_; }
    // "zendrell/NODE/"
    QByteArray base() const { return base_; }
    QByteArray stateTopic() const { return base_ + "state"; }
    // What the binding subscribes to: the writes, and Home Assistant's
    // status (its "online" asks for the discovery again).
    std::vector<QByteArray> subscriptions() const;

    // Home Assistant shows no state longer than this.
    static constexpr qsizetype MaxStateLength = 255;

    // The port's status: the short line the window's status line shows,
    // and the whole line with the reason and what to do about it.
    void setPortText(const QString& summary, const QString& line);

    // A new connection: every topic goes again, at once.
    void connected();
    // Reads the controller and returns what is due at `nowMs` (a monotonic
    // clock), marking it sent.
    std::vector<MqttMessage> due(std::int64_t nowMs);
    // A topic has a value not sent yet, held back by the interval.
    bool holdingBack() const { return holdingBack_; }

    // A message from the broker. A write is applied when allowed and valid,
    // and only when it was sent now: a retained one (`retained`, kept by the
    // broker and handed to every new subscription) would be obeyed again at
    // every start and reconnect. Anything else is refused and answered on
    // the error topic; the log line comes once per topic.
    MqttReply received(const QByteArray& topic, const QByteArray& payload, bool retained = false);
    QByteArray errorTopic() const { return base_ + "error"; }
    // A message whose payload is longer than `limit` bytes, refused unread.
    MqttReply refuseTooLong(const QByteArray& topic, int limit);

    // The discovery's name of an entity: its label where it has one.
    QString entityName(int entity) const;

private:
    enum class Kind : std::uint8_t { Input, Output, Count, Preset, Port, PortAttributes, Discovery };
    static constexpr std::int64_t NoValue = INT64_MIN;
    struct Topic {
        QByteArray topic;
        Kind kind;
        int point = 0; // point number, or the entity of a discovery message
        int qos = 0;
        // Points and counts as numbers (NoValue: not known yet), the rest as
        // their payloads: comparing them costs the poll next to nothing.
        std::int64_t currentValue = NoValue;
        std::int64_t sentValue = NoValue;
        QByteArray current;
        QByteArray sent;
        std::int64_t sentAt = 0;
        bool everSent = false;
    };
    struct Entity {
        QByteArray component; // binary_sensor, switch, sensor, number
        QByteArray objectId;  // input_1, latch_9, count_31
        QByteArray stateTopic;
        QByteArray commandTopic;
        QString defaultName;
        int inputLabel = 0;  // 1-5: named by this input label
        int outputLabel = 0; // 1-8: named by this output label
        QJsonObject keys;    // the keys of its kind (state_class, min, max ...)
    };

    void buildTopics();
    void addTopic(QByteArray topic, Kind kind, int point, int qos = 0);
    void addEntity(Entity entity);
    void readController();
    void refreshDiscovery();
    QByteArray discoveryPayload(const Entity& entity) const;
    MqttReply refuse(const QByteArray& topic, const QByteArray& payload, const QString& why);

    Controller& controller_;
    MqttFeedOptions options_;
    ModbusMap map_;
    QByteArray base_;
    std::vector<Topic> topics_;
    std::vector<Entity> entities_;
    QByteArray portSummary_;
    QByteArray portAttributes_;
    std::array<QString, 6> inputLabels_;
    std::array<QString, 9> outputLabels_;
    bool labelsRead_ = false;
    bool holdingBack_ = false;
    std::set<QByteArray> ignored_;
};

// The node name: letters, digits, '_' and '-' only, not empty.
bool validMqttNode(const QString& node);
// A node name made from a host name: every other character becomes '-'.
QString mqttNodeFromHostName(const QString& hostName);

} // namespace zendrell
