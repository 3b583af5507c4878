/*
 * Builds the services that the options ask for and ties them to the controller, the port and each
 * other. A service not asked for stays a null pointer, which the methods check. The constructor
 * only makes and connects them; the start and listen methods set them going later.
 */
#include "optional_services.h"

#include "engine/trace_points.h"
#include "platform/net/modbus_server.h"
#include "platform/net/mqtt_client.h"
#include "platform/net/web_server.h"
#include "session/session.h"

namespace zendrell {

OptionalServices::OptionalServices(HostServices& host, Session& session, OptionalServiceOptions options)
    : host_(host), session_(session), options_(std::move(options))
{
    Controller& controller = session_.controller();
    // Made before the port is followed, so that it is told the port's
    // status; it connects at startMqtt().
    if (options_.mqtt.enabled()) {
        MqttClient::Hooks hooks;
        // The hooks go through the listener lists at each call, so listeners added after
        // construction are told too.
        hooks.status = [this](const QString& line, bool problem, bool repeated) {
            mqttStatus(line, problem, repeated);
        };
        hooks.log = [this](const QString& line) { mqttLog(line); };
        mqtt_ = std::make_unique<MqttClient>(controller, options_.mqtt, std::move(hooks));
        portStatus.add([this](const PortStatus& status) { mqtt_->setPortStatus(status); });
    }
    host_.followPort(controller, [this](const PortStatus& status) { portStatus(status); });
    host_.followSound(controller);

    // One recorder for the Trace window, the trace file and the web monitor.
    if (options_.traceFromStart || options_.traceFile || options_.web.enabled())
        trace_ = std::make_unique<TraceRecorder>(controller.services().clock, TraceRecorder::DefaultCapacity);
    // With a trace file alone the controller is not connected yet; startTrace() does that when the
    // run starts.
    if (options_.traceFromStart || options_.web.enabled())
        controller.setTrace(trace_.get());
    // trace_ is set here, because a trace file is one of the reasons for making it.
    if (options_.traceFile)
        traceFile_ = std::make_unique<TraceFile>(*trace_, host_.timers(), *options_.traceFile);

    if (options_.modbus.endpoint)
        modbus_ = std::make_unique<ModbusServer>(controller, host_.timers(), options_.modbus);

    // Told the port's status like the MQTT client; it listens at listenWeb().
    if (options_.web.enabled()) {
        web_ = std::make_unique<WebServer>(controller, host_.timers(), options_.web, trace_.get());
        portStatus.add([this](const PortStatus& status) { web_->setPortText(statusLine(status), status.failing); });
    }
}

OptionalServices::~OptionalServices()
{
    // The web server was given the trace's pointer, so it goes before the trace.
    web_.reset();
    modbus_.reset();
    if (traceFile_)
        traceFile_->close();
    // The controller must let go of the recorder before it is freed, and the file, which refers to
    // it, is freed first.
    session_.controller().setTrace(nullptr);
    traceFile_.reset();
    trace_.reset();
    // The port and the sound tell no one any more.
    host_.stopFollowing();
    // Last, because the port status listener uses mqtt_ without a check; by now the port no longer
    // calls it.
    mqtt_.reset();
}

void OptionalServices::tellPortStatus()
{
    portStatus(host_.port().status());
}

bool OptionalServices::createTraceFile(QString* error)
{
    // Without a trace file there is nothing to create, which counts as success.
    return !traceFile_ || traceFile_->create(error);
}

void OptionalServices::startTrace()
{
    if (!traceFile_)
        return;
    session_.controller().setTrace(trace_.get());
    // The signals come from the code in the fields now, so the code must be loaded before this
    // call.
    const SetupFields& fields = session_.fields();
    traceFile_->begin(namedTraceSignals(fields, defaultTraceSignals(fields.code.text())));
}

bool OptionalServices::listenModbus()
{
    return modbus_ && modbus_->listen();
}

QString OptionalServices::modbusStatusLine() const
{
    return modbus_ ? modbus_->statusLine() : QString();
}

bool OptionalServices::listenWeb()
{
    if (!web_)
        return false;
    web_->setPortText(statusLine(host_.port().status()), host_.port().status().failing);
    return web_->listen();
}

QString OptionalServices::webStatusLine() const
{
    return web_ ? web_->statusLine() : QString();
}

void OptionalServices::startMqtt()
{
    if (mqtt_)
        mqtt_->start();
}

} // namespace zendrell
