/*
 * Publishes the controller's state over MQTT and turns command messages into writes to the Modbus
 * map. The constructor lays out a list of topics once; each call of due refreshes their current
 * values and hands out those that differ from what was last sent. received checks commands and
 * writes them to the map, so their effect shows in a later due. connected, and Home Assistant
 * coming online, merely clear the sent marks, which makes due send again. refuse answers bad
 * commands and limits how often they are logged.
 */
#include "mqtt_feed.h"

#include "engine/controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zendrell {

namespace {

const QByteArray On = QByteArrayLiteral("ON");
const QByteArray Off = QByteArrayLiteral("OFF");
const QByteArray HomeAssistantStatus = QByteArrayLiteral("homeassistant/status");

// The points a rule reads (input/N) and drives (output/N) with a value: the
// point map's.
constexpr const auto& InputPoints = ValueReadPoints;
constexpr const auto& OutputPoints = DrivenPoints;
// Each number here must have a register in ModbusMap::presetRegister, because buildTopics and
// readController dereference its result without a check.
constexpr std::array PresetPoints{21, 22, 23, 24, 31, 32, 33, 34, 99};
// Topics and payloads in log lines are cut to this.
constexpr qsizetype MaxShown = 120;

// Takes one or two plain digits, so the result is 0-99 and "09" means 9. The digits are checked by
// hand because toInt alone would also accept a sign or surrounding spaces.
std::optional<int> pointNumber(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toInt();
}

QString shown(const QByteArray& bytes)
{
    // Cut in bytes before decoding, so a character split at the limit shows as a replacement
    // character.
    const QString text = QString::fromUtf8(bytes.left(MaxShown));
    return bytes.size() > MaxShown ? text + QStringLiteral("...") : text;
}

// A latch write as switches send it: Home Assistant's ON/OFF, Node-RED's and
// most dashboards' true/false or 1/0.
std::optional<bool> latchValue(const QByteArray& value)
{
    // Case does not matter, so "on" and "True" count as well. Spaces are not removed here;
    // received trims the value first.
    for (const char* on : {"ON", "true", "1"}) {
        if (value.compare(on, Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* off : {"OFF", "false", "0"}) {
        if (value.compare(off, Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

} // namespace

bool validMqttNode(const QString& node)
{
    // The node becomes one level of the topics and part of the entity ids, so the characters with
    // a meaning in MQTT topics (/, + and #) must stay out.
    if (node.isEmpty() || node.size() > 64)
        return false;
    for (QChar c : node) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString mqttNodeFromHostName(const QString& hostName)
{
    QString node;
    // Each character is tested as a node of its own, so "line-4.local" becomes "line-4-local". The
    // cut to 64 and the fallback for an empty name make the result pass validMqttNode.
    for (QChar c : hostName.left(64))
        node += validMqttNode(QString(c)) ? c : QChar(u'-');
    return node.isEmpty() ? QStringLiteral("zendrell") : node;
}

// Members are initialized in the order they are declared, so options_ must be declared before map_
// and base_, which read from it after the move.
MqttFeed::MqttFeed(Controller& controller, MqttFeedOptions options)
    : controller_(controller), options_(std::move(options)), map_(controller, options_.writesAllowed),
      base_("zendrell/" + options_.node.toUtf8() + "/")
{
    buildTopics();
}

std::vector<QByteArray> MqttFeed::subscriptions() const
{
    // The wildcards cover latch/N/set and preset/N/set, but also other names at those two levels;
    // received refuses those.
    return {base_ + "+/+/set", HomeAssistantStatus};
}

// due goes through the topics in the order they are added here, so in a full resend the values
// come before the discovery configurations.
void MqttFeed::buildTopics()
{
    for (int n : InputPoints)
        addTopic(base_ + "input/" + QByteArray::number(n), Kind::Input, n);
    for (int n : OutputPoints)
        addTopic(base_ + "output/" + QByteArray::number(n), Kind::Output, n);
    for (int n = points::Counters.first; n <= points::Counters.last; ++n)
        addTopic(base_ + "count/" + QByteArray::number(n), Kind::Count, n);
    for (int n : PresetPoints)
        addTopic(base_ + "preset/" + QByteArray::number(n), Kind::Preset, n);
    // The port topics belong to no point; the 0 is not used.
    addTopic(base_ + "port", Kind::Port, 0);
    addTopic(base_ + "port/attributes", Kind::PortAttributes, 0);

    // Home Assistant's entities: one device per node.
    auto entity = [this](const char* component, const QByteArray& objectId, const QByteArray& state, QString name) {
        Entity e;
        e.component = component;
        e.objectId = objectId;
        e.stateTopic = base_ + state;
        e.defaultName = std::move(name);
        return e;
    };
    for (int n = points::RealIo.first; n <= points::RealIo.last; ++n) {
        Entity e = entity("binary_sensor", "input_" + QByteArray::number(n), "input/" + QByteArray::number(n),
                          QStringLiteral("Input %1").arg(n));
        // Ties the entity to the label the user gave this input; entityName prefers that to the
        // default name.
        e.inputLabel = n;
        addEntity(e);
    }
    for (int n = points::OutputByte.first; n <= points::OutputByte.last; ++n) {
        Entity e = entity("binary_sensor", "output_" + QByteArray::number(n), "output/" + QByteArray::number(n),
                          QStringLiteral("Output %1").arg(n));
        e.outputLabel = n;
        addEntity(e);
    }
    for (int n = points::Latches.first; n <= points::Latches.last; ++n) {
        // A switch where the latch can be written, a binary sensor where it
        // cannot; the other one's retained configuration is removed.
        const QByteArray id = "latch_" + QByteArray::number(n);
        // State and command use different names: the state is the output/N topic, while commands
        // arrive under latch/N/set, the form received accepts.
        const QByteArray state = "output/" + QByteArray::number(n);
        Entity sensor = entity("binary_sensor", id, state, QStringLiteral("Latch %1").arg(n));
        Entity button = entity("switch", id, state, QStringLiteral("Latch %1").arg(n));
        button.commandTopic = base_ + "latch/" + QByteArray::number(n) + "/set";
        addEntity(options_.writesAllowed ? button : sensor);
        // Sensor and switch share the object id but differ in component, so their configuration
        // topics differ and one can be removed while the other is set up.
        Entity removed = options_.writesAllowed ? sensor : button;
        removed.stateTopic.clear(); // an empty configuration removes the entity
        addEntity(removed);
    }
    // The state is input/N, the value a rule reads from the timer, not output/N, which tells what
    // the timer is driven with.
    for (int n = points::Timers.first; n <= points::Timers.last; ++n)
        addEntity(entity("binary_sensor", "timer_" + QByteArray::number(n), "input/" + QByteArray::number(n),
                         QStringLiteral("Timer %1").arg(n)));
    for (int n = points::Counters.first; n <= points::Counters.last; ++n) {
        addEntity(entity("binary_sensor", "counter_" + QByteArray::number(n), "input/" + QByteArray::number(n),
                         QStringLiteral("Counter %1").arg(n)));
        // A count only grows; its reset is a new cycle, as Home Assistant
        // reads a drop of a total that increases.
        Entity count = entity("sensor", "count_" + QByteArray::number(n), "count/" + QByteArray::number(n),
                              QStringLiteral("Count %1").arg(n));
        count.keys.insert("state_class", QStringLiteral("total_increasing"));
        addEntity(count);
    }
    for (int n = points::DateEvents.first; n <= points::DateEvents.last; ++n)
        addEntity(entity("binary_sensor", "date_event_" + QByteArray::number(n), "input/" + QByteArray::number(n),
                         QStringLiteral("Date event %1").arg(n)));
    for (int n = points::DailyEvents.first; n <= points::DailyEvents.last; ++n)
        addEntity(entity("binary_sensor", "daily_event_" + QByteArray::number(n), "input/" + QByteArray::number(n),
                         QStringLiteral("Daily event %1").arg(n)));
    const QByteArray flasher = QByteArray::number(points::FlasherPoint.first);
    addEntity(entity("binary_sensor", "flasher_" + flasher, "input/" + flasher, QStringLiteral("Flasher")));
    Entity port = entity("sensor", "port", "port", QStringLiteral("Port"));
    port.keys.insert("json_attributes_topic", QString::fromUtf8(base_ + "port/attributes"));
    port.keys.insert("entity_category", QStringLiteral("diagnostic"));
    addEntity(port);

    // The presets, as numbers to set where they can be written; removed
    // where they cannot.
    for (int n : PresetPoints) {
        const QString name = n == 99   ? QStringLiteral("Flasher period")
                             : n < 30 ? QStringLiteral("Timer %1 preset").arg(n)
                                      : QStringLiteral("Counter %1 preset").arg(n);
        Entity number = entity("number", "preset_" + QByteArray::number(n), "preset/" + QByteArray::number(n), name);
        if (options_.writesAllowed) {
            number.commandTopic = base_ + "preset/" + QByteArray::number(n) + "/set";
            number.keys.insert("min", 0);
            // The limit follows the length of the preset's field, so Home Assistant does not offer
            // a number that write would refuse as too long.
            number.keys.insert("max", map_.holdingMaximum(*ModbusMap::presetRegister(n)));
            number.keys.insert("step", 1);
            number.keys.insert("mode", QStringLiteral("box"));
            // Timers and the flasher are set in milliseconds; a counter preset is a plain number
            // and gets no unit.
            if (n < 30 || n == 99)
                number.keys.insert("unit_of_measurement", QStringLiteral("ms"));
        } else {
            // This removes just the entity; the preset/N topic added above is still published.
            number.stateTopic.clear();
        }
        addEntity(number);
    }
}

void MqttFeed::addTopic(QByteArray topic, Kind kind, int point, int qos)
{
    Topic t;
    t.topic = std::move(topic);
    t.kind = kind;
    t.point = point;
    t.qos = qos;
    topics_.push_back(std::move(t));
}

void MqttFeed::addEntity(Entity entity)
{
    const QByteArray topic =
        "homeassistant/" + entity.component + "/zendrell_" + options_.node.toUtf8() + "/" + entity.objectId + "/config";
    // For a discovery topic, point is an index into entities_. The size is taken before the push
    // below, so it is the index this entity is about to get.
    addTopic(topic, Kind::Discovery, static_cast<int>(entities_.size()), 1);
    entities_.push_back(std::move(entity));
}

QString MqttFeed::entityName(int index) const
{
    // A label of nothing but spaces counts as none and gives the default name.
    const Entity& e = entities_[static_cast<std::size_t>(index)];
    QString label;
    if (e.inputLabel)
        label = inputLabels_[static_cast<std::size_t>(e.inputLabel)].trimmed();
    else if (e.outputLabel)
        label = outputLabels_[static_cast<std::size_t>(e.outputLabel)].trimmed();
    return label.isEmpty() ? e.defaultName : label;
}

// The entity must be an element of entities_ itself and not a copy, because its index is worked
// out from its address.
QByteArray MqttFeed::discoveryPayload(const Entity& e) const
{
    // Empty but not null: due skips a null payload as not yet known, whereas this one must go out
    // to clear the retained configuration.
    if (e.stateTopic.isEmpty())
        return QByteArray("");
    const QString node = options_.node;
    QJsonObject device{{"identifiers", QJsonArray{QStringLiteral("zendrell_") + node}},
                       {"name", QStringLiteral("Zendrell ") + node},
                       {"manufacturer", QStringLiteral("Zendrell")},
                       {"model", QStringLiteral("Zendrell soft PLC")},
                       {"sw_version", options_.version}};
    const QString uniqueId = QStringLiteral("zendrell_%1_%2").arg(node, QString::fromUtf8(e.objectId));
    // Home Assistant names the entity by default_entity_id since 2025.10,
    // and by object_id before.
    QJsonObject config{{"name", entityName(static_cast<int>(&e - entities_.data()))},
                       {"unique_id", uniqueId},
                       {"object_id", uniqueId},
                       {"default_entity_id", QString::fromUtf8(e.component) + u'.' + uniqueId},
                       {"state_topic", QString::fromUtf8(e.stateTopic)},
                       {"availability_topic", QString::fromUtf8(stateTopic())},
                       {"payload_available", QStringLiteral("online")},
                       {"payload_not_available", QStringLiteral("offline")},
                       {"device", device},
                       {"origin", QJsonObject{{"name", QStringLiteral("Zendrell")}, {"sw_version", options_.version}}}};
    // These must match the payloads that due sends for on and off.
    if (e.component == "binary_sensor" || e.component == "switch") {
        config.insert("payload_on", QStringLiteral("ON"));
        config.insert("payload_off", QStringLiteral("OFF"));
    }
    if (!e.commandTopic.isEmpty())
        config.insert("command_topic", QString::fromUtf8(e.commandTopic));
    // Inserted last, so a key of the entity's own would replace a general one of the same name.
    for (auto it = e.keys.begin(); it != e.keys.end(); ++it)
        config.insert(it.key(), it.value());
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}

void MqttFeed::setPortText(const QString& summary, const QString& line)
{
    QString state = summary;
    // The dots count towards the limit, so a cut summary is exactly MaxStateLength characters
    // long.
    if (state.size() > MaxStateLength)
        state = state.left(MaxStateLength - 3) + QStringLiteral("...");
    // Just stored here; readController hands it to the topic at the next due. An empty summary is
    // skipped there, which leaves the former text in place.
    portSummary_ = state.toUtf8();
    portAttributes_ = QJsonDocument(QJsonObject{{"status", line}}).toJson(QJsonDocument::Compact);
}

void MqttFeed::connected()
{
    // Clearing the mark also lifts the minimum interval, so the next due sends each topic that has
    // a value, changed or not.
    for (Topic& t : topics_)
        t.everSent = false;
}

void MqttFeed::readController()
{
    std::array<std::uint16_t, ModbusMap::DiscreteInputCount> inputs{};
    std::array<std::uint16_t, ModbusMap::CoilCount> outputs{};
    // The real inputs need a port: until one is selected they stay unknown.
    const bool realInputs = map_.read(ModbusTable::DiscreteInputs, 0, inputs) == ModbusException::None;
    // The failed read returned before it filled anything in. Starting at address 5 (point 6)
    // leaves the status register out, so the remaining points are read without a port.
    if (!realInputs)
        map_.read(ModbusTable::DiscreteInputs, 5, std::span(inputs).subspan(5));
    // The result needs no check: the range is the whole table, and reading coils has no other way
    // to fail.
    map_.read(ModbusTable::Coils, 0, outputs);

    for (Topic& t : topics_) {
        switch (t.kind) {
        case Kind::Input:
            // Without a reading, points 1-5 keep the value they had, so due sees no change and
            // does not report them as off.
            if (t.point > 5 || realInputs)
                t.currentValue = inputs[static_cast<std::size_t>(t.point - 1)];
            break;
        case Kind::Output:
            t.currentValue = outputs[static_cast<std::size_t>(t.point - 1)];
            break;
        case Kind::Count:
            // Counter points start at 31 and the counters at 1. The count comes from the
            // controller and not from the map, whose input register fails above 65535.
            t.currentValue = controller_.counters().value(t.point - 30);
            break;
        case Kind::Preset: {
            // A field that holds no number (an edited program file) has no value.
            std::uint16_t value = 0;
            // Read one register at a time, because a single field without a number would fail a
            // request for several.
            const bool known = map_.read(ModbusTable::HoldingRegisters, *ModbusMap::presetRegister(t.point), std::span(&value, 1))
                               == ModbusException::None;
            t.currentValue = known ? value : NoValue;
            break;
        }
        case Kind::Port:
            // Before setPortText has given a text, the topic's payload is left alone.
            if (!portSummary_.isEmpty())
                t.current = portSummary_;
            break;
        case Kind::PortAttributes:
            if (!portAttributes_.isEmpty())
                t.current = portAttributes_;
            break;
        case Kind::Discovery:
            break;
        }
    }
}

void MqttFeed::refreshDiscovery()
{
    // The labels name the entities: a changed label changes the name.
    bool changed = !labelsRead_;
    // Labels are used from index 1, so that the index is the point number.
    const SetupModel& setup = controller_.setup();
    for (int n = 1; n <= 5; ++n) {
        const QString& text = setup.inputLabels[static_cast<std::size_t>(n)].text();
        if (text != inputLabels_[static_cast<std::size_t>(n)]) {
            inputLabels_[static_cast<std::size_t>(n)] = text;
            changed = true;
        }
    }
    for (int n = 1; n <= 8; ++n) {
        const QString& text = setup.outputLabels[static_cast<std::size_t>(n)].text();
        if (text != outputLabels_[static_cast<std::size_t>(n)]) {
            outputLabels_[static_cast<std::size_t>(n)] = text;
            changed = true;
        }
    }
    // The first call has to build the payloads even if the labels are all blank, when the
    // comparisons above find no difference.
    labelsRead_ = true;
    if (!changed)
        return;
    // A change rebuilds every configuration, but due compares the bytes: a new label for input 3
    // sends the configuration of that input alone.
    for (Topic& t : topics_) {
        if (t.kind == Kind::Discovery)
            t.current = discoveryPayload(entities_[static_cast<std::size_t>(t.point)]);
    }
}

std::vector<MqttMessage> MqttFeed::due(std::int64_t nowMs)
{
    // Both refreshes come before the loop, which compares nothing but the stored values.
    readController();
    refreshDiscovery();
    std::vector<MqttMessage> out;
    // Set anew on each call: true afterwards means that at least one change is still waiting for
    // its interval to pass.
    holdingBack_ = false;
    for (Topic& t : topics_) {
        const bool number = t.kind == Kind::Count || t.kind == Kind::Preset;
        const bool byValue = number || t.kind == Kind::Input || t.kind == Kind::Output;
        // Points, counts and presets are compared as numbers, the port and discovery topics as
        // bytes. NoValue and a null payload mean there is nothing to say yet; an empty payload
        // that is not null does go out.
        if (byValue ? t.currentValue == NoValue || (t.everSent && t.currentValue == t.sentValue)
                    : t.current.isNull() || (t.everSent && t.current == t.sent))
            continue;
        // The interval runs for each topic separately, and a first send is not delayed. Changes in
        // between are not queued: once the interval has passed the value of that moment is sent,
        // or nothing if it is back to the one sent last.
        if (t.everSent && nowMs - t.sentAt < MinIntervalMs) {
            holdingBack_ = true;
            continue;
        }
        if (byValue) {
            const QByteArray payload = number ? QByteArray::number(t.currentValue) : t.currentValue ? On : Off;
            out.push_back({t.topic, payload, t.qos, true});
            t.sentValue = t.currentValue;
        } else {
            out.push_back({t.topic, t.current, t.qos, true});
            t.sent = t.current;
        }
        // A message counts as sent once it is handed out here. If the connection is lost,
        // connected must be called after the new one is up, or the topic stays quiet until its
        // value changes.
        t.sentAt = nowMs;
        t.everSent = true;
    }
    return out;
}

MqttReply MqttFeed::refuse(const QByteArray& topic, const QByteArray& payload, const QString& why)
{
    MqttReply reply;
    // Every refusal is answered, so that a flow sees its own; bounded in
    // size like the log line.
    const QJsonObject answer{{"topic", shown(topic)}, {"payload", shown(payload)}, {"error", why}};
    reply.answer = MqttMessage{errorTopic(), QJsonDocument(answer).toJson(QJsonDocument::Compact), 0, false};
    // A topic is logged the first time it is refused, even if a later refusal has another reason.
    // The set stops growing one past the limit: were the limit 3, the fourth topic would be logged
    // with the closing note and the fifth not at all. The error answer is returned in each case.
    if (ignored_.contains(topic) || ignored_.size() > MaxIgnoredRemembered)
        return reply;
    ignored_.insert(topic);
    reply.log = ignored_.size() > MaxIgnoredRemembered
                    ? QStringLiteral("MQTT: ignored %1 (%2); further ignored messages are not logged").arg(shown(topic), why)
                    : QStringLiteral("MQTT: ignored %1 (%2)").arg(shown(topic), why);
    return reply;
}

MqttReply MqttFeed::refuseTooLong(const QByteArray& topic, int limit)
{
    // The dots stand in for the payload in the answer, so the long one need not be passed on.
    return refuse(topic, QByteArray("..."), QStringLiteral("longer than %1 bytes").arg(limit));
}

MqttReply MqttFeed::received(const QByteArray& topic, const QByteArray& payload, bool retained)
{
    // Handled before the prefix check, since this topic is not under base_ and would be refused
    // there.
    if (topic == HomeAssistantStatus) {
        // Home Assistant started again: it reads the discovery anew.
        if (payload == "online") {
            // Just the configurations are sent again; the values keep their sent marks.
            for (Topic& t : topics_) {
                if (t.kind == Kind::Discovery)
                    t.everSent = false;
            }
        }
        return {};
    }
    // Below the base, "latch/9/set" splits into three parts. A topic with another prefix gives an
    // empty list, which the size test below refuses before any part is read.
    const QList<QByteArray> parts = topic.startsWith(base_) ? topic.mid(base_.size()).split('/') : QList<QByteArray>{};
    if (parts.size() != 3 || parts[2] != "set" || (parts[0] != "latch" && parts[0] != "preset"))
        return refuse(topic, payload, QStringLiteral("not a topic that writes"));
    // The map would refuse the write too, but checking here gives the sender the reason, and the
    // latch branch below does not look at the map's result.
    if (!options_.writesAllowed)
        return refuse(topic, payload, QStringLiteral("writes are not allowed"));
    // A broker delivers a retained message again on a new subscription, so an old command would be
    // repeated after a reconnect.
    if (retained)
        return refuse(topic, payload, QStringLiteral("a retained command: a command acts once, when it is sent"));
    const std::optional<int> point = pointNumber(parts[1]);
    const QByteArray value = payload.trimmed();

    if (parts[0] == "latch") {
        // Tests for a missing number first, as an unreadable one has no value to compare.
        if (!point || *point < points::Latches.first || *point > points::Latches.last)
            return refuse(topic, payload, QStringLiteral("the latches are %1-%2").arg(points::Latches.first).arg(points::Latches.last));
        const std::optional<bool> on = latchValue(value);
        if (!on)
            return refuse(topic, payload, QStringLiteral("ON or OFF, true or false, 1 or 0, not '%1'").arg(shown(payload)));
        const std::uint16_t bit = *on ? 1 : 0;
        // Latch 9 is coil address 8. The point and the permission are checked above, so the map
        // has no reason left to refuse.
        map_.write(ModbusTable::Coils, *point - 1, std::span(&bit, 1));
        return {};
    }

    const std::optional<int> address = point ? ModbusMap::presetRegister(*point) : std::nullopt;
    if (!address)
        return refuse(topic, payload, QStringLiteral("the presets are 21-24, 31-34 and 99"));
    // Five digits at most keep toUInt from overflowing; 99999 passes here and is refused by the
    // range check below. Signs and an empty value fail too.
    bool digits = !value.isEmpty() && value.size() <= 5;
    for (char c : value)
        digits = digits && c >= '0' && c <= '9';
    const uint number = digits ? value.toUInt() : 0;
    if (!digits || number > 0xFFFF)
        return refuse(topic, payload, QStringLiteral("a number from 0 to 65535, not '%1'").arg(shown(payload)));
    const std::uint16_t preset = static_cast<std::uint16_t>(number);
    // The one refusal still possible is a number with more digits than the field takes. Leading
    // zeros do not count, since the map writes the number anew: "00050" is stored as "50".
    if (map_.write(ModbusTable::HoldingRegisters, *address, std::span(&preset, 1)) != ModbusException::None)
        return refuse(topic, payload, QStringLiteral("the preset field cannot take %1").arg(number));
    return {};
}

} // namespace zendrell
