#include "fieldbus/mqtt_feed.h"
#include "support/rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

using namespace zendrell;
using namespace zendrell::test;

namespace {

std::map<QByteArray, QByteArray> byTopic(const std::vector<MqttMessage>& messages)
{
    std::map<QByteArray, QByteArray> out;
    for (const MqttMessage& m : messages)
        out[m.topic] = m.payload;
    return out;
}

MqttFeedOptions node(bool writes = false)
{
    return {QStringLiteral("shed"), writes, QStringLiteral("3.0")};
}

std::string text(const std::map<QByteArray, QByteArray>& messages)
{
    std::string out;
    for (const auto& [topic, payload] : messages)
        out += (topic + "=" + payload + "\n").toStdString();
    return out;
}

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
    feed.setPortText(QStringLiteral("Port 632 (0x278): simulated port"));
    rig.setInputs({2});
    auto sent = byTopic(feed.due(0));
    EXPECT_EQ(sent["zendrell/shed/input/1"], "OFF");
    EXPECT_EQ(sent["zendrell/shed/input/2"], "ON");
    EXPECT_EQ(sent["zendrell/shed/output/91"], "OFF");
    EXPECT_EQ(sent["zendrell/shed/count/34"], "0");
    EXPECT_EQ(sent["zendrell/shed/port"], "Port 632 (0x278): simulated port");
    EXPECT_EQ(sent.count("zendrell/shed/input/16"), 0u);
    EXPECT_EQ(sent.count("zendrell/shed/output/61"), 0u);
    EXPECT_EQ(sent.size(), 40u + 33u + 4u + 1u + 57u);

    EXPECT_TRUE(feed.due(1000).empty());
    rig.setup.counterPresets[1].set(QStringLiteral("1"));
    rig.run(QStringLiteral("input 2 out 3\ninput 2 out 31\nout 10"), 200);
    sent = byTopic(feed.due(2000));
    // The calendar's flags follow the rig's clock: not this test's concern.
    std::erase_if(sent, [](const auto& m) { return m.first.contains("/input/6") || m.first.contains("/input/7"); });
    const std::map<QByteArray, QByteArray> changed{{"zendrell/shed/output/3", "ON"},
                                                    {"zendrell/shed/output/31", "ON"},
                                                    {"zendrell/shed/input/31", "ON"},
                                                    {"zendrell/shed/count/31", "1"},
                                                    {"zendrell/shed/input/10", "ON"},
                                                    {"zendrell/shed/output/10", "ON"}};
    EXPECT_EQ(text(sent), text(changed));

    // A new connection sends everything again.
    feed.connected();
    EXPECT_EQ(feed.due(3000).size(), 40u + 33u + 4u + 1u + 57u);
}

// A point that flaps every millisecond goes at most once per 50 ms, and its
// final value is never lost.
TEST(MqttFeed, AFlappingPointIsThinnedAndItsFinalValueGoes)
{
    for (const bool finalOn : {false, true}) {
        Rig rig;
        MqttFeed feed(rig.controller, node());
        feed.due(0);
        int messages = 0;
        QByteArray last;
        std::int64_t now = 1;
        for (int flip = 0; flip < 1000; ++flip, ++now) {
            rig.setInputs(flip % 2 == 0 ? std::vector<int>{1} : std::vector<int>{});
            if (flip == 999)
                rig.setInputs(finalOn ? std::vector<int>{1} : std::vector<int>{});
            for (const MqttMessage& m : feed.due(now)) {
                if (m.topic == "zendrell/shed/input/1") {
                    ++messages;
                    last = m.payload;
                }
            }
        }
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
// when allowed; anything else is ignored and logged once per topic.
TEST(MqttFeed, WritesAreAppliedOnlyWhenAllowedAndValid)
{
    struct Case {
        bool writes;
        QByteArray topic;
        QByteArray payload;
        bool logged;
    };
    const Case cases[] = {
        {true, "zendrell/shed/latch/9/set", "ON", false},
        {true, "zendrell/shed/latch/15/set", "on", false},
        {true, "zendrell/shed/preset/21/set", "2500", false},
        {true, "zendrell/shed/preset/99/set", "250", false},
        {true, "zendrell/shed/latch/8/set", "ON", true},
        {true, "zendrell/shed/latch/9/set", "1", true},
        {true, "zendrell/shed/preset/31/set", "65536", true},
        {true, "zendrell/shed/preset/31/set", "-1", true},
        {true, "zendrell/shed/preset/25/set", "1", true},
        {true, "zendrell/shed/output/3/set", "ON", true},
        {true, "zendrell/other/latch/9/set", "ON", true},
        {false, "zendrell/shed/latch/9/set", "ON", true},
        {false, "zendrell/shed/preset/21/set", "2500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.topic + " " + c.payload + (c.writes ? " (writes)" : "")).toStdString());
        Rig rig;
        MqttFeed feed(rig.controller, node(c.writes));
        const QString line = feed.received(c.topic, c.payload);
        EXPECT_EQ(!line.isEmpty(), c.logged) << line.toStdString();
        if (c.logged) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("MQTT: ignored ") + QString::fromUtf8(c.topic)));
            EXPECT_TRUE(feed.received(c.topic, c.payload).isEmpty()) << "logged once";
        }
        const bool applied = !c.logged;
        EXPECT_EQ(rig.controller.state().outputValues[9], applied && c.topic.contains("latch/9/"));
        EXPECT_EQ(rig.controller.state().outputValues[15], applied && c.topic.contains("latch/15/"));
        EXPECT_EQ(rig.setup.timerPresets[1].text(), applied && c.topic.contains("preset/21") ? "2500" : "1000");
        EXPECT_EQ(rig.setup.flash.text(), applied && c.topic.contains("preset/99") ? "250" : "1000");
        EXPECT_EQ(rig.setup.counterPresets[1].text(), "0");
    }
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
        EXPECT_EQ(sent[writes ? latchSensor : latchSwitch], "");
        const QJsonObject latch = config(sent, writes ? latchSwitch : latchSensor);
        EXPECT_EQ(latch["state_topic"].toString(), "zendrell/shed/output/9");
        EXPECT_EQ(latch["command_topic"].toString(), writes ? "zendrell/shed/latch/9/set" : "");

        rig.setup.outputLabels[4].set(QStringLiteral("Pump"));
        sent = byTopic(feed.due(100));
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(config(sent, "homeassistant/binary_sensor/zendrell_shed/output_4/config")["name"].toString(), "Pump");

        // Home Assistant back online reads the discovery again.
        EXPECT_TRUE(feed.received("homeassistant/status", "online").isEmpty());
        EXPECT_EQ(feed.due(200).size(), 57u);
    }
}

TEST(MqttFeed, NodeNames)
{
    EXPECT_TRUE(validMqttNode(QStringLiteral("shed-2_a")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("a/b")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("a+")));
    EXPECT_FALSE(validMqttNode(QStringLiteral("é")));
    EXPECT_EQ(mqttNodeFromHostName(QStringLiteral("pc.local")), "pc-local");
    EXPECT_EQ(mqttNodeFromHostName(QString()), "zendrell");
}
