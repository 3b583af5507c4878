#include "modbus_server.h"

#include "engine/controller.h"
#include "fieldbus/modbus_frame_reader.h"
#include "fieldbus/modbus_requests.h"

#include <QModbusTcpServer>
#include <QTcpSocket>
#include <deque>
#include <map>
#include <vector>

namespace zendrell {

namespace {

// Qt's server frames the requests and writes the answers; this one answers
// them from the map. Qt answers only the unit identifier its server address
// names and cannot read functions it does not know, so the requests are taken
// as ModbusFrameReader framed them from the same bytes just before (see
// Impl::bytesArrived).
class MapServer final : public QModbusTcpServer {
public:
    MapServer(ModbusMap& map, std::deque<ModbusFrame>& frames) : map_(map), frames_(frames) {}

protected:
    QModbusResponse processRequest(const QModbusPdu& request) override
    {
        ModbusPdu pdu{static_cast<std::uint8_t>(request.functionCode()), request.data()};
        if (!frames_.empty()) {
            ModbusFrame frame = std::move(frames_.front());
            frames_.pop_front();
            // Qt's own reading of a function it knows must agree.
            if (!request.isValid() || frame.pdu.functionCode == pdu.functionCode)
                pdu = std::move(frame.pdu);
            else
                frames_.clear();
        }
        const ModbusPdu answer = answerModbusRequest(map_, pdu);
        return QModbusResponse(static_cast<QModbusPdu::FunctionCode>(answer.functionCode), answer.data);
    }

private:
    ModbusMap& map_;
    std::deque<ModbusFrame>& frames_;
};

} // namespace

class ModbusServer::Impl {
public:
    Impl(Controller& controller, TimerService& timers, const ModbusOptions& options)
        : timers_(timers), options_(options), map_(controller, options.writesAllowed), server_(map_, frames_)
    {
        // The server owns its observer.
        server_.installConnectionObserver(new Gate(*this));
    }

    ~Impl()
    {
        // Each client is closed first, while the clients' parts are still
        // here. (Qt's server frees the small buffer it keeps for a connection
        // only when the client closes it: one per client still connected
        // stays allocated until the process ends.)
        std::vector<QTcpSocket*> sockets;
        for (const auto& [socket, client] : clients_)
            sockets.push_back(socket);
        for (QTcpSocket* socket : sockets)
            socket->abort();
        server_.disconnectDevice();
    }

    bool accept(QTcpSocket* socket)
    {
        retired_.clear();
        if (static_cast<int>(clients_.size()) >= MaxClients)
            return false;
        // A client that sends requests faster than they are answered is read
        // a little at a time: each pass of the event loop answers at most
        // this much of it, and the scan goes on between the passes.
        socket->setReadBufferSize(ReadLimit);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->idle = timers_.createTimer([this, socket] { drop(socket); });
        client->idle->setInterval(options_.idleSeconds * 1000);
        client->idle->setEnabled(true);
        // Connected before Qt's server connects its own reading, so this sees
        // every byte just before Qt reads it.
        QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] { bytesArrived(socket); });
        // And, connected once Qt's server has connected its own, a flush after
        // it: the answer leaves at once rather than at the next pass of the
        // event loop, which during a scan comes only every half millisecond.
        QMetaObject::invokeMethod(
            socket,
            [this, socket] {
                QObject::connect(socket, &QTcpSocket::readyRead, &server_, [socket] {
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->flush();
                });
            },
            Qt::QueuedConnection);
        QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] { retire(socket); });
        QObject::connect(socket, &QObject::destroyed, &server_, [this, socket] { retire(socket); });
        clients_[socket] = std::move(client);
        return true;
    }

    bool listen()
    {
        const ModbusEndpoint& at = *options_.endpoint;
        server_.setConnectionParameter(QModbusDevice::NetworkAddressParameter, at.address.toString());
        server_.setConnectionParameter(QModbusDevice::NetworkPortParameter, at.port);
        const bool ok = server_.connectDevice() && server_.state() == QModbusDevice::ConnectedState;
        if (!ok)
            failure_ = server_.errorString();
        return ok;
    }

    bool listening() const { return server_.state() == QModbusDevice::ConnectedState; }

    QString statusLine() const
    {
        const QString at = options_.endpoint->text();
        if (listening()) {
            return QStringLiteral("Modbus/TCP: listening on %1 (%2)")
                .arg(at, options_.writesAllowed ? QStringLiteral("read and write") : QStringLiteral("read-only"));
        }
        return QStringLiteral("Modbus/TCP: cannot listen on %1: %2")
            .arg(at, failure_.isEmpty() ? QStringLiteral("not started") : failure_);
    }

    int clientCount() const { return static_cast<int>(clients_.size()); }

private:
    // Bytes of one client read in one pass: two of the largest requests.
    static constexpr qint64 ReadLimit = 2 * (ModbusFrameReader::HeaderSize - 1 + ModbusFrameReader::MaxLength);

    // Asks the server's owner about each new connection.
    class Gate final : public QModbusTcpConnectionObserver {
    public:
        explicit Gate(Impl& impl) : impl_(impl) {}
        bool acceptNewConnection(QTcpSocket* socket) override { return impl_.accept(socket); }

    private:
        Impl& impl_;
    };

    struct Client {
        QTcpSocket* socket = nullptr;
        ModbusFrameReader reader;
        std::unique_ptr<IntervalTimer> idle;
    };

    void bytesArrived(QTcpSocket* socket)
    {
        frames_.clear();
        const auto it = clients_.find(socket);
        if (it == clients_.end()) {
            // A client being dropped: nothing of it is answered.
            socket->readAll();
            return;
        }
        Client& client = *it->second;
        if (!client.reader.take(socket->peek(socket->bytesAvailable())))
            return drop(socket);
        std::vector<ModbusFrame> frames = client.reader.takeFrames();
        if (frames.empty())
            return;
        // One unit per batch: Qt answers the one its server address names.
        for (const ModbusFrame& f : frames) {
            if (f.unit != frames.front().unit)
                return drop(socket);
        }
        server_.setServerAddress(frames.front().unit);
        for (ModbusFrame& f : frames)
            frames_.push_back(std::move(f));
        // A complete request: the client is alive.
        client.idle->setInterval(options_.idleSeconds * 1000);
    }

    void drop(QTcpSocket* socket)
    {
        frames_.clear();
        // Qt's server, which may read after this, finds nothing to read; the
        // socket closes once the handler that dropped it has returned.
        socket->readAll();
        retire(socket);
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
    }

    // A client that is gone no longer counts; its parts live until the next
    // connection, as a handler of theirs may still be running.
    void retire(QTcpSocket* socket)
    {
        const auto it = clients_.find(socket);
        if (it == clients_.end())
            return;
        it->second->idle->setEnabled(false);
        retired_.push_back(std::move(it->second));
        clients_.erase(it);
    }

    TimerService& timers_;
    ModbusOptions options_;
    ModbusMap map_;
    std::deque<ModbusFrame> frames_;
    std::map<QTcpSocket*, std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> retired_;
    QString failure_;
    // Last, so that it goes first, with its sockets, while the rest is here.
    MapServer server_;
};

ModbusServer::ModbusServer(Controller& controller, TimerService& timers, const ModbusOptions& options)
    : impl_(std::make_unique<Impl>(controller, timers, options))
{
}

ModbusServer::~ModbusServer() = default;

bool ModbusServer::listen() { return impl_->listen(); }
bool ModbusServer::listening() const { return impl_->listening(); }
QString ModbusServer::statusLine() const { return impl_->statusLine(); }
int ModbusServer::clientCount() const { return impl_->clientCount(); }

} // namespace zendrell
