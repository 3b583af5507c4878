#pragma once

#include "host/timer_service.h"
#include "fieldbus/modbus_map.h"
#include "cli/modbus_options.h"

#include <QString>
#include <memory>

namespace zendrell {

class Controller;

// The controller on Modbus/TCP, on the event loop the scan cycle yields to:
// every request is answered from the controller at once (ModbusMap), inside a
// yield of the scan. At most MaxClients clients at once (a further connection
// is closed at once); a client that sends no complete request for the idle
// time is dropped, and so is one that sends bytes that are no Modbus/TCP.
// Requests of any unit identifier are answered. A client that does not read
// its answers is not read either once a few wait, and is dropped when they do
// not move for 10 s: what one client costs stays small.
class ModbusServer {
public:
    static constexpr int MaxClients = 8;

    // `timers` times the idle clients out.
    ModbusServer(Controller& controller, TimerService& timers, const ModbusOptions& options);
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    // Starts listening on the options' endpoint, and only there: the address
    // and port read back from the socket must be those asked for. False when
    // it cannot (the port is taken, the address is not this machine's); the
    // controller runs on without it.
    bool listen();
    bool listening() const;
    // One line for the status line: where it listens (as read back from the
    // socket) and whether clients may write, or why it cannot listen.
    QString statusLine() const;
    int clientCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zendrell
