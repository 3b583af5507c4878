#pragma once

#include "cli/mqtt_options.h"

#include <QString>
#include <functional>
#include <memory>

namespace zendrell {

class Controller;

// The controller on an MQTT broker (libmosquitto), on the event loop the scan
// cycle yields to: the client's socket is watched by the loop, nothing waits
// for the network, and no thread is started. What is published, and how
// often, is MqttFeed's; this class only carries it. The broker going away
// never stops the scan: the client tries again after 1, 2, 4 ... 30 s.
class MqttClient {
public:
    // How often the controller is compared with what was published, while
    // connected.
    static constexpr int PollMs = 2;
    static constexpr int MaxRetrySeconds = 30;

    struct Hooks {
        // The status line changed: "MQTT: connected to ..." or "MQTT: cannot
        // reach ... (reason), trying again in N s"; `problem` for the latter,
        // `repeated` when only the time to the next try changed (a line for
        // the status bar, not for standard error).
        std::function<void(const QString& line, bool problem, bool repeated)> status;
        // A line for the log: an ignored message, once per topic.
        std::function<void(const QString& line)> log;
    };

    MqttClient(Controller& controller, const MqttOptions& options, Hooks hooks);
    // Publishes "offline" and disconnects.
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Looks the broker up and connects; returns at once.
    void start();
    // The port's status text, published as zendrell/NODE/port.
    void setPortText(const QString& text);
    QString statusLine() const;
    bool connected() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zendrell
