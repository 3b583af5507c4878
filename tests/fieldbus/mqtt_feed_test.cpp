/*
 * Checks how controller state becomes MQTT messages and how incoming messages become writes, with
 * no broker involved. The feed tests build a rig and a feed on its controller, then call due()
 * with a time in milliseconds that the test makes up; it returns the messages to send at that
 * time. Because the feed remembers what it has sent, the first due() gives everything and later
 * ones give changes, so the order of calls matters. Incoming topics go to received(), which acts
 * at once and returns a log line and an answer, both empty when the message is accepted.
 */
#include "fieldbus/mqtt_feed.h"
#include "support/rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// A later message on the same topic replaces an earlier one, so the sizes checked below count
// topics, not messages.
std::map<QByteArray, QByteArray> byTopic(const std::vector<MqttMessage>& messages)
{
    std::map<QByteArray, QByteArray> out;
    for (const MqttMessage& m : messages)
        out[m.topic] = m.payload;
    return out;
}

// Read-only unless asked otherwise. The node name is the second level of the feed's own topics,
// and the version comes back as sw_version in the discovery.
MqttFeedOptions node(bool writes = false)
{
    return {QStringLiteral("shed"), writes, QStringLiteral("3.0")};
}

// One line per topic, in the map's sorted order, so two sets compare as strings and a failure
// prints both in full.
std::string text(const std::map<QByteArray, QByteArray>& messages)
{
    std::string out;
    for (const auto& [topic, payload] : messages)
        out += (topic + "=" + payload + "\n").toStdString();
    return out;
}

// A missing topic and an empty payload both give an empty object, whose fields read as empty
// strings. The lookup uses find, so it adds no entry to the map.
QJsonObject config(const std::map<QByteArray, QByteArray>& sent, const QByteArray& topic)
{
    const auto it = sent.find(topic);
    return it == sent.end() ? QJsonObject{} : QJsonDocument::fromJson(it->second).object();
}

} // namespace

// Everything goes once, retained; then only what changes.
TEST(MqttFeed, SendsEveryTopicOnceThenOnlyChanges)
{
    Rig rig;
    MqttFeed feed(rig.controller, node());
    // The first text is the short state for the port topic; the second, with the reason, goes as
    // the status field of the attributes.
    feed.setPortText(QStringLiteral("Port 632 (0x278): simulated port"),
                     QStringLiteral("Port 632 (0x278): simulated port (no parallel port with this address)"));
    // No program has run at this point, so ON for input 2 shows that due() reads the port itself
    // and does not wait for a scan.
    rig.setInputs({2});
    auto sent = byTopic(feed.due(0));
    EXPECT_EQ(sent["zendrell/shed/input/1"], "OFF");
    EXPECT_EQ(sent["zendrell/shed/input/2"], "ON");
    EXPECT_EQ(sent["zendrell/shed/output/91"], "OFF");
    EXPECT_EQ(sent["zendrell/shed/count/34"], "0");
    EXPECT_EQ(sent["zendrell/shed/port"], "Port 632 (0x278): simulated port");
    EXPECT_EQ(QJsonDocument::fromJson(sent["zendrell/shed/port/attributes"]).object()["status"].toString(),
              "Port 632 (0x278): simulated port (no parallel port with this address)");
    EXPECT_EQ(sent["zendrell/shed/preset/21"], "1000");
    EXPECT_EQ(sent["zendrell/shed/preset/31"], "0");
    EXPECT_EQ(sent["zendrell/shed/preset/99"], "1000");
    EXPECT_EQ(sent.count("zendrell/shed/input/16"), 0u);
    EXPECT_EQ(sent.count("zendrell/shed/output/61"), 0u);
    // Topics by kind; the 9 are the presets (four timers, four counters and the flasher), the 2
    // are the port and its attributes, and the 66 are the discovery.
    EXPECT_EQ(sent.size(), 40u + 33u + 4u + 9u + 2u + 66u);

    EXPECT_TRUE(feed.due(1000).empty());
    // With a preset of 1, the single count made in the run below is enough to turn input 31 on, so
    // the count, the preset and the input are all among the changes.
    rig.setup.counterPresets[1].set(QStringLiteral("1"));
    // Text that is no number gives no message for preset 22 in the next due(), and after the
    // reconnection only 8 of the 9 presets are sent.
    rig.setup.timerPresets[2].set(QStringLiteral("x"));
    rig.run(QStringLiteral("input 2 out 3\ninput 2 out 31\nout 10"), 200);
    sent = byTopic(feed.due(2000));
    // The calendar's flags follow the rig's clock: not this test's concern.
    std::erase_if(sent, [](const auto& m) { return m.first.contains("/input/6") || m.first.contains("/input/7"); });
    const std::map<QByteArray, QByteArray> changed{{"zendrell/shed/output/3", "ON"},
                                                    {"zendrell/shed/output/31", "ON"},
                                                    {"zendrell/shed/input/31", "ON"},
                                                    {"zendrell/shed/count/31", "1"},
                                                    {"zendrell/shed/preset/31", "1"},
                                                    {"zendrell/shed/input/10", "ON"},
                                                    {"zendrell/shed/output/10", "ON"}};
    EXPECT_EQ(text(sent), text(changed));

    // A new connection sends everything again.
    feed.connected();
    // A preset field that holds no number has no value to send.
    EXPECT_EQ(feed.due(3000).size(), 40u + 33u + 4u + 8u + 2u + 66u);
}

// A point that flaps every millisecond goes at most once per 50 ms, and its
// final value is never lost.
TEST(MqttFeed, AFlappingPointIsThinnedAndItsFinalValueGoes)
{
    // Flip 999 is odd and would leave the input off, so one pass overrides it to end on. The final
    // value is thus tested both ways.
    for (const bool finalOn : {false, true}) {
        Rig rig;
        MqttFeed feed(rig.controller, node());
        // Takes the first full sending out of the way, so the messages counted below are changes.
        feed.due(0);
        int messages = 0;
        QByteArray last;
        std::int64_t now = 1;
        for (int flip = 0; flip < 1000; ++flip, ++now) {
            rig.setInputs(flip % 2 == 0 ? std::vector<int>{1} : std::vector<int>{});
            if (flip == 999)
                rig.setInputs(finalOn ? std::vector<int>{1} : std::vector<int>{});
            for (const MqttMessage& m : feed.due(now)) {
                // Other topics may come due in the same call; only the flapping input is counted.
                if (m.topic == "zendrell/shed/input/1") {
                    ++messages;
                    last = m.payload;
                }
            }
        }
        // The flapping lasts 1000 ms, which at one message per 50 ms makes 20. The bounds allow
        // one either way: above them the feed does not thin, below them it holds back too much.
        EXPECT_LE(messages, 1000 / 50 + 1);
        EXPECT_GE(messages, 1000 / 50 - 1);
        // Held back, then sent once its interval has passed.
        for (int i = 0; i < 60 && feed.holdingBack(); ++i, ++now) {
            for (const MqttMessage& m : feed.due(now))
                last = m.topic == "zendrell/shed/input/1" ? m.payload : last;
        }
        EXPECT_FALSE(feed.holdingBack());
        EXPECT_EQ(last, finalOn ? "ON" : "OFF");
    }
}

// Writes go through the same commands and checks as the Modbus writes, only
// when allowed and sent now (not retained); anything else is ignored, logged
// once per topic and answered every time on the error topic.
TEST(MqttFeed, WritesAreAppliedOnlyWhenAllowedAndValid)
{
    // The logged flag also stands for refused: such a row expects a log line, an answer and no
    // change in the controller.
    struct Case {
        bool writes;
        QByteArray topic;
        QByteArray payload;
        bool logged;
        bool retained = false;
    };
    // Case and surrounding space do not matter for a latch word, but 2 and yes are no latch
    // values. 65536 is one above the largest 16-bit number. The last two rows repeat accepted
    // writes with the retained flag set, so that flag alone must refuse them.
    const Case cases[] = {
        {true, "zendrell/shed/latch/9/set", "ON", false},
        {true, "zendrell/shed/latch/15/set", "on", false},
        {true, "zendrell/shed/latch/9/set", "true", false},
        {true, "zendrell/shed/latch/9/set", " 1", false},
        {true, "zendrell/shed/latch/9/set", "TRUE", false},
        {true, "zendrell/shed/preset/21/set", "2500", false},
        {true, "zendrell/shed/preset/99/set", "250", false},
        {true, "zendrell/shed/latch/8/set", "ON", true},
        {true, "zendrell/shed/latch/9/set", "yes", true},
        {true, "zendrell/shed/latch/9/set", "2", true},
        {true, "zendrell/shed/preset/31/set", "65536", true},
        {true, "zendrell/shed/preset/31/set", "-1", true},
        {true, "zendrell/shed/preset/25/set", "1", true},
        {true, "zendrell/shed/output/3/set", "ON", true},
        {true, "zendrell/other/latch/9/set", "ON", true},
        {false, "zendrell/shed/latch/9/set", "ON", true},
        {false, "zendrell/shed/preset/21/set", "2500", true},
        {true, "zendrell/shed/latch/9/set", "ON", true, true},
        {true, "zendrell/shed/preset/21/set", "2500", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.topic + " " + c.payload + (c.writes ? " (writes)" : "")).toStdString());
        Rig rig;
        MqttFeed feed(rig.controller, node(c.writes));
        // The write is complete when this returns; the state is checked below without a scan or a
        // due() in between.
        const MqttReply reply = feed.received(c.topic, c.payload, c.retained);
        EXPECT_EQ(!reply.log.isEmpty(), c.logged) << reply.log.toStdString();
        EXPECT_EQ(reply.answer.has_value(), c.logged);
        if (c.logged) {
            EXPECT_TRUE(reply.log.startsWith(QStringLiteral("MQTT: ignored ") + QString::fromUtf8(c.topic)));
            // The log names the retained flag only when that was the reason, so a bad value is not
            // put down to it.
            EXPECT_EQ(reply.log.contains(QStringLiteral("retained")), c.retained) << reply.log.toStdString();
            const QJsonObject answer = QJsonDocument::fromJson(reply.answer->payload).object();
            EXPECT_EQ(reply.answer->topic, "zendrell/shed/error");
            EXPECT_FALSE(reply.answer->retain);
            EXPECT_EQ(answer["topic"].toString().toUtf8(), c.topic);
            EXPECT_EQ(answer["payload"].toString().toUtf8(), c.payload);
            // The answer and the log must give the same reason, as the sender sees one and the
            // operator the other.
            EXPECT_TRUE(reply.log.contains(answer["error"].toString())) << reply.log.toStdString();
            // The same message again: the log stays quiet so that a repeating sender cannot fill
            // it, while the sender still learns of each refusal.
            const MqttReply again = feed.received(c.topic, c.payload, c.retained);
            EXPECT_TRUE(again.log.isEmpty()) << "logged once";
            EXPECT_TRUE(again.answer.has_value()) << "answered every time";
        }
        const bool applied = !c.logged;
        // Output values are indexed by point number, so latch 9 is element 9. Presets are indexed
        // within their group, so point 21 is timer preset 1.
        EXPECT_EQ(rig.controller.state().outputValues[9], applied && c.topic.contains("latch/9/"));
        EXPECT_EQ(rig.controller.state().outputValues[15], applied && c.topic.contains("latch/15/"));
        EXPECT_EQ(rig.setup.timerPresets[1].text(), applied && c.topic.contains("preset/21") ? "2500" : "1000");
        EXPECT_EQ(rig.setup.flash.text(), applied && c.topic.contains("preset/99") ? "250" : "1000");
        // Each row that aims at preset 31 is refused, so it keeps its starting value.
        EXPECT_EQ(rig.setup.counterPresets[1].text(), "0");
    }
}

// A latch goes off by each of the words that set it on.
TEST(MqttFeed, ALatchTakesOnOffTrueFalseOneZero)
{
    for (const char* off : {"OFF", "off", "false", "False", "0"}) {
        Rig rig;
        MqttFeed feed(rig.controller, node(true));
        // The latch is set on first, since off would prove nothing on a latch that was never on.
        // No answer means the write was taken.
        EXPECT_FALSE(feed.received("zendrell/shed/latch/12/set", "1").answer);
        EXPECT_TRUE(rig.controller.state().outputValues[12]);
        EXPECT_FALSE(feed.received("zendrell/shed/latch/12/set", off).answer) << off;
        EXPECT_FALSE(rig.controller.state().outputValues[12]) << off;
    }
}

// A payload too long to be a write is refused with the reason.
TEST(MqttFeed, APayloadTooLongIsRefused)
{
    Rig rig;
    MqttFeed feed(rig.controller, node(true));
    // The feed is given the topic and the limit but not the payload; the limit is what the log
    // line quotes.
    const MqttReply reply = feed.refuseTooLong("zendrell/shed/latch/9/set", 256);
    EXPECT_EQ(reply.log, "MQTT: ignored zendrell/shed/latch/9/set (longer than 256 bytes)");
    ASSERT_TRUE(reply.answer);
    EXPECT_FALSE(rig.controller.state().outputValues[9]);
}

// Home Assistant's discovery: one device, the keys it needs, the labels as
// names, renamed when a label changes; switches for the latches only when
// they can be written, the other entity removed.
TEST(MqttFeed, DiscoveryNamesEntitiesByTheirLabels)
{
    for (const bool writes : {false, true}) {
        Rig rig;
        rig.setup.inputLabels[1].set(QStringLiteral("Door switch"));
        MqttFeed feed(rig.controller, node(writes));
        auto sent = byTopic(feed.due(0));
        const QJsonObject door = config(sent, "homeassistant/binary_sensor/zendrell_shed/input_1/config");
        EXPECT_EQ(door["name"].toString(), "Door switch");
        EXPECT_EQ(door["state_topic"].toString(), "zendrell/shed/input/1");
        EXPECT_EQ(door["availability_topic"].toString(), "zendrell/shed/state");
        EXPECT_EQ(door["unique_id"].toString(), "zendrell_shed_input_1");
        EXPECT_EQ(door["device"].toObject()["sw_version"].toString(), "3.0");
        EXPECT_EQ(config(sent, "homeassistant/binary_sensor/zendrell_shed/input_2/config")["name"].toString(),
                  "Input 2");
        EXPECT_EQ(config(sent, "homeassistant/sensor/zendrell_shed/count_31/config")["state_topic"].toString(),
                  "zendrell/shed/count/31");

        const QByteArray latchSwitch = "homeassistant/switch/zendrell_shed/latch_9/config";
        const QByteArray latchSensor = "homeassistant/binary_sensor/zendrell_shed/latch_9/config";
        // Home Assistant removes an entity when its discovery topic gets an empty payload. The
        // latch is a switch or a sensor depending on the write setting, so the kind not in use is
        // cleared and does not linger from an earlier setting.
        EXPECT_EQ(sent[writes ? latchSensor : latchSwitch], "");
        const QJsonObject latch = config(sent, writes ? latchSwitch : latchSensor);
        EXPECT_EQ(latch["state_topic"].toString(), "zendrell/shed/output/9");
        // A sensor has no command topic, and the missing field reads as an empty string.
        EXPECT_EQ(latch["command_topic"].toString(), writes ? "zendrell/shed/latch/9/set" : "");

        rig.setup.outputLabels[4].set(QStringLiteral("Pump"));
        sent = byTopic(feed.due(100));
        // A new label resends the configuration of that one entity and no state.
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(config(sent, "homeassistant/binary_sensor/zendrell_shed/output_4/config")["name"].toString(), "Pump");

        // Home Assistant back online reads the discovery again.
        const MqttReply status = feed.received("homeassistant/status", "online");
        EXPECT_TRUE(status.log.isEmpty());
        EXPECT_FALSE(status.answer);
        // Only the discovery goes again, not the states: 66 topics in both settings, the removals
        // included.
        EXPECT_EQ(feed.due(200).size(), 66u);
    }
}

// What Home Assistant reads beyond the names: the entity id it takes since
// 2025.10, the publisher, counts with statistics, the port as a diagnostic
// with its whole line as an attribute, and the presets as numbers to set.
TEST(MqttFeed, DiscoveryCarriesWhatHomeAssistantExpects)
{
    for (const bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "writes" : "read-only");
        Rig rig;
        MqttFeed feed(rig.controller, node(writes));
        const auto sent = byTopic(feed.due(0));
        int configs = 0;
        for (const auto& [topic, payload] : sent) {
            // Empty payloads are removals and have no fields to check.
            if (!topic.startsWith("homeassistant/") || payload.isEmpty())
                continue;
            ++configs;
            const QJsonObject c = QJsonDocument::fromJson(payload).object();
            // The second level of the topic is the kind of entity, and the entity id starts with
            // it, as in binary_sensor.zendrell_shed_input_1.
            const QString component = QString::fromUtf8(topic.split('/')[1]);
            EXPECT_EQ(c["default_entity_id"].toString(), component + u'.' + c["unique_id"].toString()) << topic.data();
            EXPECT_EQ(c["object_id"].toString(), c["unique_id"].toString()) << topic.data();
            EXPECT_EQ(c["origin"].toObject(), (QJsonObject{{"name", "Zendrell"}, {"sw_version", "3.0"}}));
        }
        // Writing adds the nine preset numbers, 50 + 9 = 59. The seven latches do not change the
        // sum, as each is one switch or one sensor.
        EXPECT_EQ(configs, writes ? 59 : 50);

        for (int n = 31; n <= 34; ++n) {
            const QByteArray topic = "homeassistant/sensor/zendrell_shed/count_" + QByteArray::number(n) + "/config";
            // With this class Home Assistant takes a falling value as a restart of the count, not
            // as a negative amount, which suits counters that can be reset.
            EXPECT_EQ(config(sent, topic)["state_class"].toString(), "total_increasing");
        }
        const QJsonObject port = config(sent, "homeassistant/sensor/zendrell_shed/port/config");
        EXPECT_EQ(port["entity_category"].toString(), "diagnostic");
        EXPECT_EQ(port["json_attributes_topic"].toString(), "zendrell/shed/port/attributes");
        EXPECT_EQ(port["state_topic"].toString(), "zendrell/shed/port");

        struct Number {
            int point;
            int max;
            const char* unit;
        };
        // The first and last timer and counter presets and the flasher stand for all nine.
        // Counters stop at 999 and have no unit; the times go up to 65535 ms.
        for (const Number n : {Number{21, 65535, "ms"}, Number{24, 65535, "ms"}, Number{31, 999, ""},
                               Number{34, 999, ""}, Number{99, 65535, "ms"}}) {
            const QByteArray topic = "homeassistant/number/zendrell_shed/preset_" + QByteArray::number(n.point) + "/config";
            // The topic must be there even when read-only, because the removal is itself a
            // message; at() below would throw without it.
            ASSERT_TRUE(sent.contains(topic)) << topic.data();
            if (!writes) {
                EXPECT_EQ(sent.at(topic), "") << "removed where it cannot be written";
                continue;
            }
            const QJsonObject number = config(sent, topic);
            EXPECT_EQ(number["command_topic"].toString(), QStringLiteral("zendrell/shed/preset/%1/set").arg(n.point));
            EXPECT_EQ(number["state_topic"].toString(), QStringLiteral("zendrell/shed/preset/%1").arg(n.point));
            // The default of -1 keeps a missing minimum from passing as 0.
            EXPECT_EQ(number["min"].toInt(-1), 0);
            EXPECT_EQ(number["max"].toInt(), n.max);
            EXPECT_EQ(number["step"].toInt(), 1);
            EXPECT_EQ(number["mode"].toString(), "box");
            EXPECT_EQ(number["unit_of_measurement"].toString(), n.unit);
        }
        EXPECT_EQ(config(sent, "homeassistant/number/zendrell_shed/preset_99/config")["name"].toString(),
                  writes ? "Flasher period" : "");
    }
}

// Home Assistant shows no state longer than 255 characters: the summary is
// cut, the whole line goes as an attribute.
TEST(MqttFeed, ThePortStateFitsHomeAssistant)
{
    Rig rig;
    MqttFeed feed(rig.controller, node());
    // The text is 34 + 300 = 334 characters, well over the 255 that a state may have.
    const QString summary = QStringLiteral("Port 632 (0x278): simulated port /") + QString(300, u'r');
    feed.setPortText(summary, summary + QStringLiteral(" (why)"));
    auto sent = byTopic(feed.due(0));
    // Counted in characters after decoding, not in bytes. The three dots are part of the 255,
    // which leaves 252 for the summary.
    EXPECT_EQ(QString::fromUtf8(sent["zendrell/shed/port"]).size(), 255);
    EXPECT_TRUE(sent["zendrell/shed/port"].endsWith("..."));
    EXPECT_EQ(QJsonDocument::fromJson(sent["zendrell/shed/port/attributes"]).object()["status"].toString(),
              summary + QStringLiteral(" (why)"));
}

TEST(MqttFeed, NodeNames)
{
    // The name is one level of a topic, so a slash would split it in two and a plus is an MQTT
    // wildcard. Letters outside ASCII and the empty name are refused too.
    EXPECT_TRUE(validMqttNode(QStringLiteral("shed-2_a")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("a/b")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("a+")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("é")));
    // The dot in a host name becomes a dash, and a host without a name gets a fixed node name, so
    // there is always something to put in the topics.
    EXPECT_EQ(mqttNodeFromHostName(QStringLiteral("pc.local")), "pc-local");
    EXPECT_EQ(mqttNodeFromHostName(QString()), "zendrell");
}
