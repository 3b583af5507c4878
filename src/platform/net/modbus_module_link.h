#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace zendrell {

// One TCP connection to a Modbus/TCP module, on the event loop: nothing
// waits. open() starts connecting and is answered by onConnected or
// onClosed; once connected, bytes arrive through onReceived, and the end of
// the connection (by the module or by the network) through onClosed, once.
// Callbacks may come from inside send(). close() ends the connection or the
// attempt without calling onClosed; open() may follow.
class ModbusModuleLink {
public:
    virtual ~ModbusModuleLink() = default;

    virtual void open(const QString& host, std::uint16_t port) = 0;
    // Hands the bytes to the system now, not at the next pass of the event loop.
    virtual void send(const QByteArray& bytes) = 0;
    virtual void close() = 0;

    std::function<void()> onConnected;
    std::function<void(const QByteArray&)> onReceived;
    // Why, for the user: "cannot connect: Connection refused", "connection
    // closed by the module".
    std::function<void(const QString&)> onClosed;
};

} // namespace zendrell
