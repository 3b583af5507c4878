#pragma once

#include "app/services/host_services.h"
#include "app/services/listeners.h"
#include "cli/modbus_options.h"
#include "cli/mqtt_options.h"
#include "cli/web_options.h"
#include "trace/trace_file.h"
#include "trace/trace_recorder.h"

#include <QString>
#include <memory>
#include <optional>

namespace zendrell {

class ModbusServer;
class MqttClient;
class WebServer;
class Session;

// What the command line asked for beside the controller.
struct OptionalServiceOptions {
    MqttOptions mqtt;     // its password already loaded
    ModbusOptions modbus; // --modbus: a server without it
    // The trace: recorded from the start (the window's Trace window), and/or
    // written to a file as the run goes (the runner's --trace).
    bool traceFromStart = false;
    std::optional<TraceFileOptions> traceFile;
    WebOptions web; // --http: its token already loaded; the web monitor draws the trace
};

// The services the window and the runner may run beside the controller: the
// MQTT client, the followers of the port and the sound, the trace and the
// Modbus/TCP server. Made in that order, ended in the reverse one (the server
// first, the MQTT client, which says "offline", last), always before the
// session and the host services they use. Each kind of event may have several
// listeners: the port's status goes to the MQTT client and to the window's
// status line or the runner's standard error.
class OptionalServices {
public:
    OptionalServices(HostServices& host, Session& session, OptionalServiceOptions options);
    ~OptionalServices();
    OptionalServices(const OptionalServices&) = delete;
    OptionalServices& operator=(const OptionalServices&) = delete;

    // The port's status after every selection and whenever the port starts or
    // stops failing; tellPortStatus() gives the present one to every listener.
    Listeners<PortStatus> portStatus;
    // The MQTT client's status line (`problem` for a broker not reached,
    // `repeated` when only the time to the next try changed) and the lines
    // it has for the log.
    Listeners<QString, bool, bool> mqttStatus;
    Listeners<QString> mqttLog;
    void tellPortStatus();

    // The trace file, made before anything runs so that a name that cannot be
    // used ends the run before the port is touched; false, with `error`.
    bool createTraceFile(QString* error);
    // From the run's start: the controller feeds the trace, and the file gets
    // the signals of the code it runs.
    void startTrace();
    // Modbus/TCP clients are served from here on; false when the server
    // cannot listen (its status line says why).
    bool listenModbus();
    // The MQTT client connects from here on.
    void startMqtt();
    // The web monitor serves its page from here on; false when it cannot
    // listen (its status line says why).
    bool listenWeb();

    bool hasMqtt() const { return mqtt_ != nullptr; }
    bool hasModbus() const { return modbus_ != nullptr; }
    QString modbusStatusLine() const;
    bool hasWeb() const { return web_ != nullptr; }
    QString webStatusLine() const;
    // Nothing without a trace.
    TraceRecorder* trace() { return trace_.get(); }
    TraceFile* traceFile() { return traceFile_.get(); }

private:
    HostServices& host_;
    Session& session_;
    OptionalServiceOptions options_;
    std::unique_ptr<MqttClient> mqtt_;
    std::unique_ptr<TraceRecorder> trace_;
    std::unique_ptr<TraceFile> traceFile_;
    std::unique_ptr<ModbusServer> modbus_;
    std::unique_ptr<WebServer> web_;
};

} // namespace zendrell
