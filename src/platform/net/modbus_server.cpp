#include "modbus_server.h"

#include "engine/controller.h"
#include "fieldbus/modbus_frame_reader.h"
#include "fieldbus/modbus_requests.h"

#include <QSocketNotifier>
#include <QTcpServer>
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

// A client's connection on its own descriptor, read with recv() when it is
// readable and written with send() at once: a request costs the wait, one
// read and one write. What the system does not take at once waits here, sent
// in order when the socket can take more.
class Connection {
public:
    explicit Connection(int descriptor)
        : fd_(descriptor),
          readable_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)),
          writable_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write))
    {
        writable_->setEnabled(false);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSocketNotifier& readable() { return *readable_; }
    QSocketNotifier& writable() { return *writable_; }
    bool open() const { return fd_ >= 0; }
    qsizetype pending() const { return pending_.size(); }

    // Up to `size` bytes: > 0 read, 0 nothing now, -1 closed or broken.
    qsizetype receive(char* to, qsizetype size)
    {
        for (;;) {
            const ssize_t n = ::recv(fd_, to, static_cast<std::size_t>(size), MSG_DONTWAIT);
            if (n > 0)
                return n;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return 0;
            return -1;
        }
    }

    // Sends what waits, then `frame`; false when the connection broke.
    bool send(const char* data, qsizetype size)
    {
        if (pending_.isEmpty()) {
            const qsizetype sent = sendNow(data, size);
            if (sent < 0)
                return false;
            data += sent;
            size -= sent;
        }
        if (size > 0) {
            pending_.append(data, size);
            writable_->setEnabled(true);
        }
        return true;
    }

    // The socket can take more: sends what waits. -1 broken, else the bytes sent.
    qsizetype sendPending()
    {
        const qsizetype sent = sendNow(pending_.constData(), pending_.size());
        if (sent < 0)
            return -1;
        pending_.remove(0, sent);
        writable_->setEnabled(!pending_.isEmpty());
        return sent;
    }

    void close()
    {
        if (fd_ < 0)
            return;
        readable_->setEnabled(false);
        writable_->setEnabled(false);
        ::close(fd_);
        fd_ = -1;
    }

private:
    qsizetype sendNow(const char* data, qsizetype size)
    {
        qsizetype sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(fd_, data + sent, static_cast<std::size_t>(size - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            return -1;
        }
        return sent;
    }

    int fd_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    QByteArray pending_;
};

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
        while (!clients_.empty())
            drop(clients_.begin()->first);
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
    // Bytes of one client read at once: two of the largest requests. No more
    // are read from the system until they are answered, so a client that is
    // not being read waits in the system's buffers, not in ours.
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
        std::unique_ptr<Connection> connection;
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
            if (clientCount() >= MaxClients)
                makeWay();
            auto client = std::make_unique<Client>();
            Client* const c = client.get();
            client->connection = std::make_unique<Connection>(descriptor);
            client->idle = timers_.createTimer([this, c] { drop(c); });
            client->idle->setInterval(options_.idleSeconds * 1000);
            client->idle->setEnabled(true);
            client->stuck = timers_.createTimer([this, c] { drop(c); });
            client->stuck->setInterval(StuckMs);
            QObject::connect(&client->connection->readable(), &QSocketNotifier::activated, &server_,
                             [this, c] { serve(c); });
            QObject::connect(&client->connection->writable(), &QSocketNotifier::activated, &server_,
                             [this, c] { answersLeft(c); });
            client->lastActive = ++activity_;
            clients_[c] = std::move(client);
            // Bytes that came with the connection.
            serve(c);
        }
    }

    // The table is full and a client comes: one that never sent a complete
    // request goes first (the oldest of them), else the one least recently
    // active. Clients that are idle can never lock the others out.
    void makeWay()
    {
        Client* leaving = nullptr;
        for (const auto& [c, client] : clients_) {
            const bool before = !leaving || (client->spoken == leaving->spoken ? client->lastActive < leaving->lastActive
                                                                               : !client->spoken);
            if (before)
                leaving = c;
        }
        if (leaving)
            drop(leaving);
    }

    // Answers what the client asked while its answers fit, reading more of
    // its requests only once those read before are answered. A read that
    // fills no whole buffer took all there was: the next comes when the
    // connection is readable again.
    void serve(Client* c)
    {
        const auto it = clients_.find(c);
        if (it == clients_.end() || c->serving)
            return;
        Client& client = *c;
        Connection& connection = *client.connection;
        client.serving = true;
        bool readAll = false;
        bool broken = false;
        while (connection.pending() < OutputLimit) {
            if (client.requests.empty()) {
                if (readAll)
                    break;
                char bytes[ReadLimit];
                const qsizetype got = connection.receive(bytes, ReadLimit);
                if (got == 0)
                    break;
                if (got < 0 || !client.reader.take(QByteArray(bytes, got))) {
                    broken = true;
                    break;
                }
                readAll = got < ReadLimit;
                for (ModbusFrame& f : client.reader.takeFrames())
                    client.requests.push_back(std::move(f));
                continue;
            }
            const ModbusFrame request = std::move(client.requests.front());
            client.requests.pop_front();
            const QByteArray answer = answerFrame(request, answerModbusRequest(map_, request.pdu));
            if (!connection.send(answer.constData(), answer.size())) {
                broken = true;
                break;
            }
            // A complete request: the client is alive.
            client.idle->setInterval(options_.idleSeconds * 1000);
            client.lastActive = ++activity_;
            client.spoken = true;
        }
        client.serving = false;
        if (broken)
            return drop(c);
        // Blocked on answers it does not read: its requests wait in the
        // system, and it has a while to read its answers.
        const bool blocked = connection.pending() >= OutputLimit;
        connection.readable().setEnabled(!blocked);
        client.stuck->setEnabled(blocked);
    }

    // The connection can take more: what waits goes, and once some of it
    // went the client reads; serve what waits.
    void answersLeft(Client* c)
    {
        if (!clients_.contains(c))
            return;
        const qsizetype sent = c->connection->sendPending();
        if (sent < 0)
            return drop(c);
        if (sent == 0)
            return;
        c->stuck->setInterval(StuckMs);
        c->idle->setInterval(options_.idleSeconds * 1000);
        c->lastActive = ++activity_;
        serve(c);
    }

    // The client no longer counts; its connection closes at once, its parts
    // go at the next connection, as a handler or timer of theirs may be
    // running now.
    void drop(Client* c)
    {
        const auto it = clients_.find(c);
        if (it == clients_.end())
            return;
        c->idle->setEnabled(false);
        c->stuck->setEnabled(false);
        c->connection->close();
        retired_.push_back(std::move(it->second));
        clients_.erase(it);
    }

    TimerService& timers_;
    ModbusOptions options_;
    ModbusMap map_;
    std::optional<ModbusEndpoint> bound_;
    QString failure_;
    std::map<Client*, std::unique_ptr<Client>> clients_;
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
