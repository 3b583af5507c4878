#include "modbus_server.h"

#include "engine/controller.h"
#include "fieldbus/modbus_frame_reader.h"
#include "fieldbus/modbus_requests.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zendrell {

namespace {

// Where a listening socket is bound, as the kernel tells it.
std::optional<ModbusEndpoint> boundEndpoint(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return std::nullopt;
    ModbusEndpoint bound;
    bound.address = QHostAddress(reinterpret_cast<const sockaddr*>(&address));
    if (address.ss_family == AF_INET)
        bound.port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        bound.port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    else
        return std::nullopt;
    return bound;
}

// The Modbus/TCP frame of an answer: the request's transaction and unit.
QByteArray answerFrame(const ModbusFrame& request, const ModbusPdu& answer)
{
    const qsizetype length = 2 + answer.data.size(); // unit, function, data
    QByteArray out(6 + length, Qt::Uninitialized);
    char* b = out.data();
    b[0] = static_cast<char>(request.transaction >> 8);
    b[1] = static_cast<char>(request.transaction & 0xFF);
    b[2] = 0;
    b[3] = 0;
    b[4] = static_cast<char>(length >> 8);
    b[5] = static_cast<char>(length & 0xFF);
    b[6] = static_cast<char>(request.unit);
    b[7] = static_cast<char>(answer.functionCode);
    std::memcpy(b + 8, answer.data.constData(), static_cast<std::size_t>(answer.data.size()));
    return out;
}

// Sends an answer. While nothing waits in the socket's own buffer it goes
// straight to the system, as much as it takes at once: through the buffer it
// would switch the socket's write watch on and off, two wake-ups of the event
// loop for each answer. What the system does not take, or an error, goes
// through the buffer, which then sends in order and reports the error.
void sendAnswer(QTcpSocket& socket, const QByteArray& frame)
{
    qsizetype sent = 0;
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(static_cast<int>(socket.socketDescriptor()), frame.constData(),
                                 static_cast<std::size_t>(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent = n;
    }
    if (sent < frame.size())
        socket.write(frame.constData() + sent, frame.size() - sent);
}

} // namespace

class ModbusServer::Impl {
public:
    Impl(Controller& controller, TimerService& timers, const ModbusOptions& options)
        : timers_(timers), options_(options), map_(controller, options.writesAllowed)
    {
        acceptAgain_ = timers_.createTimer([this] {
            acceptAgain_->setEnabled(false);
            if (acceptReady_)
                acceptReady_->setEnabled(true);
        });
    }

    ~Impl()
    {
        std::vector<QTcpSocket*> sockets;
        for (const auto& [socket, client] : clients_)
            sockets.push_back(socket);
        for (QTcpSocket* socket : sockets)
            drop(socket);
        server_.close();
    }

    bool listen()
    {
        const ModbusEndpoint& asked = *options_.endpoint;
        if (!server_.listen(asked.address, asked.port)) {
            failure_ = server_.errorString();
            return false;
        }
        // Serve only where asked: the address and port read back from the
        // socket must be those.
        bound_ = boundEndpoint(server_.socketDescriptor());
        if (!bound_ || bound_->address != asked.address || bound_->port != asked.port) {
            failure_ = bound_ ? QStringLiteral("the socket was bound to %1 instead").arg(bound_->text())
                              : QStringLiteral("where the socket is bound cannot be read");
            server_.close();
            bound_.reset();
            return false;
        }
        // The connections are taken here rather than by the server, so that
        // a failed accept (no descriptor left) is seen and waited out.
        server_.pauseAccepting();
        acceptReady_ = std::make_unique<QSocketNotifier>(server_.socketDescriptor(), QSocketNotifier::Read);
        QObject::connect(acceptReady_.get(), &QSocketNotifier::activated, &server_, [this] { takeConnections(); });
        return true;
    }

    bool listening() const { return server_.isListening() && bound_; }

    QString statusLine() const
    {
        if (listening()) {
            return QStringLiteral("Modbus/TCP: listening on %1 (%2)")
                .arg(bound_->text(),
                     options_.writesAllowed ? QStringLiteral("read and write") : QStringLiteral("read-only"));
        }
        return QStringLiteral("Modbus/TCP: cannot listen on %1: %2")
            .arg(options_.endpoint->text(), failure_.isEmpty() ? QStringLiteral("not started") : failure_);
    }

    int clientCount() const { return static_cast<int>(clients_.size()); }

private:
    // Bytes of one client read in one pass: two of the largest requests. The
    // socket reads no more from the system until they are taken, so a client
    // that is not being read waits in the system's buffers, not in ours.
    static constexpr qint64 ReadLimit = 2 * (ModbusFrameReader::HeaderSize - 1 + ModbusFrameReader::MaxLength);
    // Answers waiting to be sent to one client: a few of the largest. Past
    // this its requests are not read until it has read its answers.
    static constexpr qint64 OutputLimit = 4 * (ModbusFrameReader::HeaderSize - 1 + ModbusFrameReader::MaxLength);
    // A client whose answers do not move for this long is dropped.
    static constexpr int StuckMs = 10'000;

    // After a failed accept the next try waits this long, doubling up to
    // the most: the connection waits in the kernel's queue meanwhile.
    static constexpr int FirstAcceptRetryMs = 50;
    static constexpr int LastAcceptRetryMs = 1000;

    struct Client {
        ModbusFrameReader reader;
        // When it last asked or read (a count of the server's events), and
        // whether it ever sent a complete request: who makes way for a new
        // client when the table is full.
        std::uint64_t lastActive = 0;
        bool spoken = false;
        // Requests framed but not yet answered (at most one read's worth).
        std::deque<ModbusFrame> requests;
        std::unique_ptr<IntervalTimer> idle;
        std::unique_ptr<IntervalTimer> stuck;
        bool serving = false;
    };

    void takeConnections()
    {
        retired_.clear();
        for (;;) {
            const int descriptor = ::accept4(static_cast<int>(server_.socketDescriptor()), nullptr, nullptr,
                                             SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (descriptor < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    acceptRetryMs_ = 0;
                    return;
                }
                // Out of descriptors or memory: the queue stays readable, and
                // trying again at once would spin. Wait, longer each time.
                acceptRetryMs_ = std::clamp(acceptRetryMs_ * 2, FirstAcceptRetryMs, LastAcceptRetryMs);
                acceptReady_->setEnabled(false);
                acceptAgain_->setInterval(acceptRetryMs_);
                acceptAgain_->setEnabled(true);
                return;
            }
            auto* socket = new QTcpSocket(&server_);
            if (!socket->setSocketDescriptor(descriptor)) {
                ::close(descriptor);
                delete socket;
                continue;
            }
            if (clientCount() >= MaxClients)
                makeWay();
            socket->setReadBufferSize(ReadLimit);
            auto client = std::make_unique<Client>();
            client->idle = timers_.createTimer([this, socket] { drop(socket); });
            client->idle->setInterval(options_.idleSeconds * 1000);
            client->idle->setEnabled(true);
            client->stuck = timers_.createTimer([this, socket] { drop(socket); });
            client->stuck->setInterval(StuckMs);
            QObject::connect(socket, &QTcpSocket::readyRead, &server_, [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::bytesWritten, &server_, [this, socket] { answersLeft(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, &server_, [this, socket] { drop(socket); });
            client->lastActive = ++activity_;
            clients_[socket] = std::move(client);
            // Bytes that came with the connection.
            serve(socket);
        }
    }

    // The table is full and a client comes: one that never sent a complete
    // request goes first (the oldest of them), else the one least recently
    // active. Clients that are idle can never lock the others out.
    void makeWay()
    {
        QTcpSocket* leaving = nullptr;
        const Client* chosen = nullptr;
        for (const auto& [socket, client] : clients_) {
            const bool before = !chosen || (client->spoken == chosen->spoken ? client->lastActive < chosen->lastActive
                                                                             : !client->spoken);
            if (before) {
                leaving = socket;
                chosen = client.get();
            }
        }
        if (leaving)
            drop(leaving);
    }

    // Answers what the client asked while its answers fit, reading more of
    // its requests only once those read before are answered.
    void serve(QTcpSocket* socket)
    {
        const auto it = clients_.find(socket);
        if (it == clients_.end() || it->second->serving)
            return;
        Client& client = *it->second;
        // A flush below reports the bytes written at once: no second pass
        // from inside this one (this one goes on instead).
        client.serving = true;
        for (;;) {
            bool answered = false;
            while (socket->bytesToWrite() < OutputLimit) {
                if (client.requests.empty()) {
                    const QByteArray bytes = socket->read(ReadLimit);
                    if (bytes.isEmpty())
                        break;
                    if (!client.reader.take(bytes)) {
                        client.serving = false;
                        return drop(socket);
                    }
                    for (ModbusFrame& f : client.reader.takeFrames())
                        client.requests.push_back(std::move(f));
                    continue;
                }
                const ModbusFrame request = std::move(client.requests.front());
                client.requests.pop_front();
                sendAnswer(*socket, answerFrame(request, answerModbusRequest(map_, request.pdu)));
                answered = true;
                // A complete request: the client is alive.
                client.idle->setInterval(options_.idleSeconds * 1000);
                client.lastActive = ++activity_;
                client.spoken = true;
            }
            // Sent at once rather than at the next pass of the event loop,
            // which during a scan comes only every half millisecond.
            if (!answered || socket->state() != QAbstractSocket::ConnectedState)
                break;
            socket->flush();
            // A connection found closed while flushing is dropped by then.
            if (!clients_.contains(socket))
                return;
            const bool more = !client.requests.empty() || socket->bytesAvailable() > 0;
            if (socket->bytesToWrite() >= OutputLimit || !more)
                break;
        }
        // Blocked on answers it does not read: it has a while to read them.
        client.stuck->setEnabled(socket->bytesToWrite() >= OutputLimit);
        client.serving = false;
    }

    // Some answers left: the client reads; serve what waits.
    void answersLeft(QTcpSocket* socket)
    {
        const auto it = clients_.find(socket);
        if (it == clients_.end())
            return;
        it->second->stuck->setInterval(StuckMs);
        it->second->idle->setInterval(options_.idleSeconds * 1000);
        it->second->lastActive = ++activity_;
        serve(socket);
    }

    // The client no longer counts; its socket goes once the handler that
    // dropped it has returned, and its parts at the next connection, as a
    // timer of theirs may be ticking now.
    void drop(QTcpSocket* socket)
    {
        const auto it = clients_.find(socket);
        if (it == clients_.end())
            return;
        it->second->idle->setEnabled(false);
        it->second->stuck->setEnabled(false);
        retired_.push_back(std::move(it->second));
        clients_.erase(it);
        QObject::disconnect(socket, nullptr, &server_, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    TimerService& timers_;
    ModbusOptions options_;
    ModbusMap map_;
    std::optional<ModbusEndpoint> bound_;
    QString failure_;
    std::map<QTcpSocket*, std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> retired_;
    std::uint64_t activity_ = 0;
    std::unique_ptr<IntervalTimer> acceptAgain_;
    int acceptRetryMs_ = 0;
    // Last, so that they go first, the server with its sockets, while the
    // rest is here.
    QTcpServer server_;
    std::unique_ptr<QSocketNotifier> acceptReady_;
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
