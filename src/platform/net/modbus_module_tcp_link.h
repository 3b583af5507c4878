#pragma once

#include "modbus_module_link.h"

#include <QTcpSocket>

namespace zendrell {

// The module's connection through a QTcpSocket on the thread's event loop,
// with Nagle's delay off: a request is one small segment, sent at once.
class ModbusModuleTcpLink final : public ModbusModuleLink {
public:
    ModbusModuleTcpLink();
    ~ModbusModuleTcpLink() override;

    void open(const QString& host, std::uint16_t port) override;
    void send(const QByteArray& bytes) override;
    void close() override;

private:
    void ended(const QString& why);

    QTcpSocket socket_;
    bool connected_ = false;
    // Between open() and the connection's end: only then are ends reported.
    bool open_ = false;
};

} // namespace zendrell
