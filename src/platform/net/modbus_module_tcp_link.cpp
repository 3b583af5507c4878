/*
 * Carries bytes over one QTcpSocket and turns its signals into the link's callbacks. Bytes go out
 * only while connected_ is set. The socket can signal one end twice, as an error and as a
 * disconnect; the first to reach ended() clears open_, and the second then finds nothing to
 * report.
 */
#include "modbus_module_tcp_link.h"

namespace zendrell {

ModbusModuleTcpLink::ModbusModuleTcpLink()
{
    QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] {
        if (!open_)
            return;
        connected_ = true;
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (onConnected)
            onConnected();
    });
    QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
        const QByteArray bytes = socket_.readAll();
        if (open_ && !bytes.isEmpty() && onReceived)
            onReceived(bytes);
    });
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            ended(QStringLiteral("connection closed by the module"));
        else if (connected_)
            ended(QStringLiteral("connection lost: %1").arg(socket_.errorString()));
        else
            ended(QStringLiteral("cannot connect: %1").arg(socket_.errorString()));
    });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_,
                     [this] { ended(QStringLiteral("connection closed by the module")); });
}

ModbusModuleTcpLink::~ModbusModuleTcpLink()
{
    open_ = false;
    // Cut before abort(), which can emit disconnected while the link is being destroyed.
    QObject::disconnect(&socket_, nullptr, &socket_, nullptr);
    socket_.abort();
}

void ModbusModuleTcpLink::open(const QString& host, std::uint16_t port)
{
    // Drops any earlier connection or attempt unreported, so the socket is free to connect again.
    close();
    open_ = true;
    socket_.connectToHost(host, port);
}

void ModbusModuleTcpLink::send(const QByteArray& bytes)
{
    if (!connected_)
        return;
    socket_.write(bytes);
    // A write that fails here can emit the error at once, so onClosed may run before send()
    // returns.
    socket_.flush();
}

void ModbusModuleTcpLink::close()
{
    open_ = false;
    connected_ = false;
    socket_.abort();
}

void ModbusModuleTcpLink::ended(const QString& why)
{
    if (!open_)
        return;
    // Cleared before abort(), whose own disconnected signal would otherwise report a second end.
    // onClosed comes last, so that it may call open() again.
    open_ = false;
    connected_ = false;
    socket_.abort();
    if (onClosed)
        onClosed(why);
}

} // namespace zendrell
