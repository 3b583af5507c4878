#pragma once

#include "cli/web_options.h"
#include "host/timer_service.h"

#include <QString>
#include <memory>

namespace zendrell {

class Controller;
class TraceRecorder;

// The web monitor: one page (compiled in: nothing of the machine's files is
// served) and its live updates, on the event loop the scan yields to. The
// page gets the controller's parts (WebView) as Server-Sent Events on
// /events, each part when it changed and at most every PushIntervalMs; the
// trace of the last minute on /trace and as a VCD file on /trace.vcd; with
// writes allowed, POST /write sets a latch or a preset through the Modbus
// map's checks, with the token.
//
// Bounded: at most MaxClients connections (a new one makes the least
// recently active make way), a request must arrive whole within
// RequestTimeoutMs, a client whose answers or events pile up past
// MaxPendingBytes, or do not move for StuckMs, is dropped. Every answer but
// the event stream closes its connection.
class WebServer {
public:
    static constexpr int MaxClients = 32;
    static constexpr int PushIntervalMs = 100;
    static constexpr int RequestTimeoutMs = 5'000;
    static constexpr int StuckMs = 10'000;
    static constexpr int HeartbeatMs = 15'000;
    static constexpr qint64 MaxPendingBytes = 256 * 1024;

    // `trace`, when given, is the recorder the controller feeds; the page
    // draws the last minute of it.
    WebServer(Controller& controller, TimerService& timers, const WebOptions& options, const TraceRecorder* trace);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens on the options' endpoint (port 0: any free port, for tests).
    // False when it cannot; the controller runs on without it.
    bool listen();
    bool listening() const;
    quint16 port() const;
    // "Web monitor: http://127.0.0.1:8080/ (read-only)", or why it cannot listen.
    QString statusLine() const;
    // The port's status text and whether it is failing, for the page.
    void setPortText(const QString& text, bool failing);
    int clientCount() const;
    int eventClientCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zendrell
