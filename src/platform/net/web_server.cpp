/*
 * Serves a small set of compiled-in pages, JSON answers and a live event stream from one thread's
 * event loop. A connection enters the client table when it is accepted, its bytes are gathered by
 * its own request reader, and a whole request is either answered and closed or turned into an
 * event stream. A timer then compares the shared parts, kept as ready-made JSON, with what each
 * stream last got, and sends the differences. The same timer enforces the time and size limits, so
 * it has to run while any client is connected, streaming or not.
 */
#include "web_server.h"

#include "engine/controller.h"
#include "engine/trace_points.h"
#include "fieldbus/http_request.h"
#include "fieldbus/modbus_map.h"
#include "fieldbus/web_view.h"
#include "trace/trace_recorder.h"
#include "trace/vcd_writer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <array>
#include <map>
#include <openssl/crypto.h>

namespace zendrell {

namespace {

// The page's own files, compiled in.
struct PageFile {
    // Compared with the request's path exactly, so a request can only choose an entry of this
    // table and never names a file itself.
    const char* path;
    const char* resource;
    const char* type;
};
constexpr std::array<PageFile, 4> PageFiles{{
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/monitor.js", ":/web/monitor.js", "text/javascript; charset=utf-8"},
    {"/monitor.css", ":/web/monitor.css", "text/css; charset=utf-8"},
    {"/favicon.svg", ":/web/favicon.svg", "image/svg+xml"},
}};

// What every answer says of itself: nothing cached, nothing framed, nothing
// fetched from elsewhere.
constexpr char CommonHeaders[] =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "X-Frame-Options: DENY\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n";

QByteArray statusText(int code)
{
    // A code without its own case still gives a well-formed status line, with "Error" as the
    // reason.
    switch (code) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 503: return "Service Unavailable";
    }
    return "Error";
}

// Builds a whole answer that ends the connection. Each line in `extra` must bring its own CRLF,
// because the empty line that ends the headers is added straight after it.
QByteArray answer(int code, const QByteArray& type, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + statusText(code) + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + CommonHeaders
        + extra + "\r\n" + body;
}

QByteArray jsonError(int code, const QString& text)
{
    return answer(code, "application/json", WebView::json(QJsonObject{{"error", text}}));
}

// Formats one Server-Sent Event. The blank line ends the event, so `data` has to be a single line:
// a line break inside it would cut the data short for the browser.
QByteArray event(const char* name, const QByteArray& data)
{
    return QByteArray("event: ") + name + "\ndata: " + data + "\n\n";
}

// A query's value of `name`, or empty.
QByteArray queryValue(const QByteArray& query, const QByteArray& name)
{
    for (const QByteArray& pair : query.split('&')) {
        // The '=' is part of the comparison, so a name that merely begins the same does not match:
        // "seconds2=5" is no value for "seconds". The first match wins and the value is returned
        // as it came, without percent-decoding.
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    }
    return {};
}

} // namespace

// Holds the sockets' state and does the work behind WebServer. Everything runs in callbacks of the
// event loop, so no locks are used, but a callback may remove a client, which is why sockets are
// looked up in the table again before their state is used.
class WebServer::Impl {
public:
    Impl(Controller& controller, TimerService& timers, const WebOptions& options, const TraceRecorder* trace)
        : controller_(controller), options_(options), trace_(trace), view_(controller)
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { takeConnections(); });
        // Out of descriptors, say: accept nothing for a while rather than
        // trying again at every pass of the event loop.
        QObject::connect(&server_, &QTcpServer::acceptError, &server_, [this](QAbstractSocket::SocketError) {
            server_.pauseAccepting();
            QTimer::singleShot(100, &server_, [this] { server_.resumeAccepting(); });
        });
        // The timer is shared by all clients; takeConnections() enables it and push() turns it off
        // once the table is empty, so an unused monitor costs the scan nothing.
        pushTimer_ = timers.createTimer([this] { push(); });
        pushTimer_->setInterval(PushIntervalMs);
        clock_.start();
    }

    ~Impl()
    {
        // The timer goes first, so that no push can run while the clients are being dropped.
        pushTimer_.reset();
        while (!clients_.empty())
            drop(clients_.begin()->first);
        server_.close();
    }

    bool listen()
    {
        // The endpoint is an optional that must be set here; it is dereferenced without a test, as
        // it is in statusLine().
        const ModbusEndpoint& asked = *options_.endpoint;
        if (!server_.listen(asked.address, asked.port)) {
            failure_ = server_.errorString();
            return false;
        }
        return true;
    }

    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }

    QString statusLine() const
    {
        // With port 0 asked for, the system picks the port, so the real one replaces it once
        // listening: an asked port of 0 may be shown as 40123. When listening failed, the line
        // names the port that was asked for.
        ModbusEndpoint shown = *options_.endpoint;
        if (listening())
            shown.port = server_.serverPort();
        if (listening()) {
            return QStringLiteral("Web monitor: http://%1/ (%2)")
                .arg(shown.text(), options_.writesAllowed ? QStringLiteral("writes with the token")
                                                          : QStringLiteral("read-only"));
        }
        return QStringLiteral("Web monitor: cannot listen on %1: %2")
            .arg(shown.text(), failure_.isEmpty() ? QStringLiteral("not started") : failure_);
    }

    void setPortText(const QString& text, bool failing)
    {
        // Only stored: the text reaches the pages when the parts are next rebuilt, so calling this
        // often sends nothing by itself.
        portText_ = text;
        portFailing_ = failing;
    }

    int clientCount() const { return static_cast<int>(clients_.size()); }
    int eventClientCount() const
    {
        int n = 0;
        for (const auto& [socket, client] : clients_)
            n += client.events ? 1 : 0;
        return n;
    }

private:
    // One connection's state, from its acceptance until drop(). It begins as a plain request and
    // becomes an event stream when `events` is set.
    struct Client {
        // Keeps an incomplete request between reads, since a request may arrive in several pieces.
        HttpRequestReader reader;
        bool events = false;
        // Set once on acceptance and not moved by later bytes, so sending a request very slowly
        // does not extend its time limit.
        qint64 connectedMs = 0;
        qint64 activeMs = 0;     // last request, or last time its bytes moved
        qint64 pendingAt = 0;    // bytes waiting at the last look
        qint64 lastBeatMs = 0;
        // Empty for a new client, so its first comparison differs from every part that has content
        // and it gets the full state.
        QByteArray sentPoints;   // the parts as this client last got them
        QByteArray sentProgram;
        QByteArray sentLive;
        QByteArray sentLog;
    };

    // Milliseconds of a timer started in the constructor, so setting the system's clock does not
    // disturb the limits.
    qint64 now() const { return clock_.elapsed(); }

    void takeConnections()
    {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Room is made before the new socket is entered; otherwise the newcomer could itself
            // be picked as the quietest.
            if (static_cast<int>(clients_.size()) >= MaxClients)
                makeWay();
            Client& client = clients_[socket];
            client.connectedMs = client.activeMs = now();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            // Bytes leaving count as activity, so a slow client that still takes its data is not
            // held to be stuck.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64) {
                if (auto it = clients_.find(socket); it != clients_.end())
                    it->second.activeMs = now();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] { drop(socket); });
            // Qt stops reading from the system once this much is waiting, which bounds the memory
            // a single client can fill before its bytes are taken.
            socket->setReadBufferSize(HttpRequestReader::MaxHeadBytes + HttpRequestReader::MaxBodyBytes);
        }
        // Needed for plain requests too, because push() is also what drops a client that never
        // completes one.
        pushTimer_->setEnabled(true);
    }

    // The table is full: the connection that has been quiet longest goes.
    void makeWay()
    {
        QTcpSocket* quietest = nullptr;
        qint64 quietSince = 0;
        for (const auto& [socket, client] : clients_) {
            if (!quietest || client.activeMs < quietSince) {
                quietest = socket;
                quietSince = client.activeMs;
            }
        }
        if (quietest)
            drop(quietest);
    }

    void drop(QTcpSocket* socket)
    {
        // The entry is erased first and the result tested, so a second call for the same socket
        // does nothing. It is then cut from its signals before the abort, so that closing it does
        // not call back in here. The deletion is deferred because drop() can run inside one of the
        // socket's own signals.
        if (clients_.erase(socket) == 0)
            return;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }

    void finish(QTcpSocket* socket, const QByteArray& bytes)
    {
        socket->write(bytes);
        // Closes only after the bytes just written have gone out. The client stays in the table
        // until the socket reports that it is disconnected, so a reader that does not take its
        // answer is still subject to push()'s limits.
        socket->disconnectFromHost();
        // The socket is looked up afresh since closing it may already have removed the entry. With
        // `events` off, push() adds nothing behind the final answer.
        if (auto it = clients_.find(socket); it != clients_.end())
            it->second.events = false;
    }

    void read(QTcpSocket* socket)
    {
        auto it = clients_.find(socket);
        if (it == clients_.end())
            return;
        Client& client = it->second;
        // Read before the test for a stream, so that what a streaming client sends is thrown away
        // instead of filling its buffer.
        const QByteArray bytes = socket->readAll();
        if (client.events)
            return; // an event stream's client has nothing more to say
        switch (client.reader.feed(bytes)) {
        case HttpRequestReader::Status::NeedMore:
            return;
        case HttpRequestReader::Status::Bad:
            finish(socket, jsonError(400, QString::fromLatin1(client.reader.problem())));
            return;
        case HttpRequestReader::Status::TooLarge:
            finish(socket, jsonError(413, QString::fromLatin1(client.reader.problem())));
            return;
        case HttpRequestReader::Status::Ready:
            break;
        }
        client.activeMs = now();
        // Nothing may use `client` after this call: serving can close the socket and remove the
        // entry it refers to.
        serve(socket, client, client.reader.take());
    }

    void serve(QTcpSocket* socket, Client& client, const HttpRequest& request)
    {
        // Tested ahead of the general method check, which refuses every other POST.
        if (request.method == "POST" && request.path == "/write") {
            finish(socket, write(request));
            return;
        }
        if (request.method != "GET" && request.method != "HEAD") {
            finish(socket, jsonError(405, QStringLiteral("GET or POST /write only")));
            return;
        }
        for (const PageFile& file : PageFiles) {
            // The "/" is wrapped in a QByteArray so that the text is compared; two plain char
            // pointers would be compared by address.
            if (request.path == file.path || (request.path == "/index.html" && file.path == QByteArray("/"))) {
                QFile page(QString::fromLatin1(file.resource));
                page.open(QIODevice::ReadOnly);
                finish(socket, answer(200, file.type, page.readAll()));
                return;
            }
        }
        if (request.path == "/events") {
            // From here on the connection is exempt from the request timeout and is served by
            // push().
            client.events = true;
            client.lastBeatMs = now();
            // A small system buffer, so that a page that stops reading is
            // noticed by what waits on our side, not hidden in the kernel's.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
            // The parts are empty only before their first build. Later streams start from the last
            // build, and the next push brings them up to date.
            if (points_.isEmpty())
                refreshParts();
            // No Content-Length is given, as the stream has no end. "retry" tells the browser to
            // wait 1000 ms before it reconnects after a break.
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: keep-alive\r\n")
                          + CommonHeaders + "\r\nretry: 1000\n\n");
            // Sent ahead of the parts, so the page knows whether writes are offered by the time it
            // gets its first data.
            socket->write(event("hello", WebView::json(QJsonObject{{"writes", options_.writesAllowed}})));
            sendChanges(socket, client);
            return;
        }
        if (request.path == "/state") {
            // Built on the spot from the view, not from the parts kept for the streams, so it is
            // current even when no stream is open.
            finish(socket, answer(200, "application/json",
                                  WebView::json(QJsonObject{{"points", view_.points(portText_, portFailing_)},
                                                            {"program", view_.program()},
                                                            {"live", view_.live()},
                                                            {"log", view_.log()}})));
            return;
        }
        if (request.path == "/trace") {
            // A missing or non-numeric value converts to 0, which traceJson() replaces with 60.
            finish(socket, answer(200, "application/json", traceJson(queryValue(request.query, "seconds").toInt())));
            return;
        }
        if (request.path == "/trace.vcd") {
            // A download needs content, so no recorder gives an error here, while /trace answers
            // with an empty signal list.
            if (!trace_) {
                finish(socket, jsonError(404, QStringLiteral("no trace is kept")));
                return;
            }
            const auto& fields = controller_.setup();
            const QByteArray vcd = traceToVcd(*trace_, namedTraceSignals(fields, defaultTraceSignals(fields.code.text())),
                                              QDateTime::currentDateTime());
            finish(socket, answer(200, "text/plain; charset=utf-8", vcd,
                                  "Content-Disposition: attachment; filename=\"zendrell.vcd\"\r\n"));
            return;
        }
        finish(socket, jsonError(404, QStringLiteral("no such page")));
    }

    // The trace of the last `seconds` (60 unless 1-600): every traced signal
    // with its name, its value at the window's start, and its changes, as
    // [milliseconds before now, value], oldest first; at most MaxTraceChanges.
    QByteArray traceJson(int seconds) const
    {
        static constexpr int MaxTraceChanges = 20'000;
        if (seconds < 1 || seconds > 600)
            seconds = 60;
        if (!trace_)
            return WebView::json(QJsonObject{{"seconds", seconds}, {"signals", QJsonArray()}});
        const auto& fields = controller_.setup();
        const std::vector<VcdSignal> named = namedTraceSignals(fields, defaultTraceSignals(fields.code.text()));
        // The recorder's own clock is used, since its changes are stamped in that time; the
        // window's start is this minus the seconds in nanoseconds, 60 giving 60,000,000,000.
        const std::int64_t nowNs = trace_->clock().monotonicNs();
        const std::int64_t fromNs = nowNs - std::int64_t{seconds} * 1'000'000'000;
        std::vector<std::int32_t> values(static_cast<std::size_t>(TraceSignalCount));
        // Starts from each signal's value at the oldest change kept, then replays the changes
        // older than the window. A signal that went to 1 before the window and stayed there thus
        // starts at 1, even though it has no change inside it.
        for (int id = 0; id < TraceSignalCount; ++id)
            values[static_cast<std::size_t>(id)] = trace_->valueAtBegin(id);
        std::uint64_t seq = trace_->begin();
        for (; seq < trace_->end() && trace_->at(seq).timeNs < fromNs; ++seq)
            values[trace_->at(seq).signal] = trace_->at(seq).value;
        // With 25,000 changes in the window the first 5,000 are skipped, without being replayed
        // into the start values.
        if (trace_->end() - seq > MaxTraceChanges)
            seq = trace_->end() - MaxTraceChanges; // the newest only; the start values are then approximate
        std::map<int, QJsonArray> changes;
        for (; seq < trace_->end(); ++seq) {
            const TraceChange& c = trace_->at(seq);
            // The age is turned from nanoseconds into milliseconds: a change 1,500,000,000 ns ago
            // is sent as 1500.
            changes[c.signal].append(QJsonArray{static_cast<double>(nowNs - c.timeNs) / 1e6, c.value});
        }
        QJsonArray signalList;
        for (const VcdSignal& s : named) {
            signalList.append(QJsonObject{{"id", s.id},
                                          {"name", s.name},
                                          {"count", traceSignalIsCount(s.id)},
                                          {"start", values[static_cast<std::size_t>(s.id)]},
                                          {"changes", changes[s.id]}});
        }
        return WebView::json(QJsonObject{{"seconds", seconds}, {"signals", signalList}});
    }

    // Checks permission, then the token, then the body, and only then touches the controller. It
    // returns the whole answer and leaves sending it to the caller.
    QByteArray write(const HttpRequest& request)
    {
        if (!options_.writesAllowed)
            return jsonError(403, QStringLiteral("writes are off: the controller was started without --http-write"));
        const QByteArray expected = "Bearer " + options_.token;
        // The lengths must match first, because the comparison reads that many bytes from both.
        // CRYPTO_memcmp takes the same time wherever the first difference lies, so the timing does
        // not tell how much of a guess was right.
        if (request.authorization.size() != expected.size()
            || CRYPTO_memcmp(request.authorization.constData(), expected.constData(),
                             static_cast<std::size_t>(expected.size())) != 0)
            return jsonError(401, QStringLiteral("a write needs the token"));
        QJsonParseError parseError;
        // Valid JSON that is not an object, such as an array, gives an empty object here; it
        // passes the parse check and is refused below, as its point is -1.
        const QJsonObject body = QJsonDocument::fromJson(request.body, &parseError).object();
        if (parseError.error != QJsonParseError::NoError)
            return jsonError(400, QStringLiteral("the body is no JSON object"));
        ModbusMap map(controller_, true);
        // The result for whatever never reaches the map: an unknown point, or a body with neither
        // a boolean "on" nor a numeric "value".
        ModbusException result = ModbusException::IllegalDataAddress;
        const int point = body.value("point").toInt(-1);
        if (body.contains("on") && body.value("on").isBool()) {
            // A latch, as a coil.
            const std::array<std::uint16_t, 1> value{static_cast<std::uint16_t>(body.value("on").toBool() ? 1 : 0)};
            // Coil addresses count from 0, so latch 9 is coil 8 and latch 15 is coil 14. Other
            // points keep the address error.
            if (point >= 9 && point <= 15)
                result = map.write(ModbusTable::Coils, point - 1, value);
        } else if (body.contains("value") && body.value("value").isDouble()) {
            // A preset, as a holding register: timers 21-24, counters 31-34, the flasher 99.
            const double v = body.value("value").toDouble();
            // Packs the three groups into registers 0-8 without gaps: 21-24 become 0-3, 31-34
            // become 4-7 and 99 becomes 8. Point 33, for example, is register 6.
            const int reg = point >= 21 && point <= 24 ? point - 21 : point >= 31 && point <= 34 ? point - 27 : point == 99 ? 8 : -1;
            // The range is tested first, so the cast to int is only made for a value that fits.
            // The last test refuses fractions: 2.5 becomes 2 and differs.
            if (v < 0 || v > 65535 || v != static_cast<int>(v))
                result = ModbusException::IllegalDataValue;
            else if (reg >= 0)
                result = map.write(ModbusTable::HoldingRegisters, reg,
                                   std::array<std::uint16_t, 1>{static_cast<std::uint16_t>(v)});
        }
        switch (result) {
        case ModbusException::None:
            // Open pages see the new value at once instead of at the next tick of the timer.
            push();
            return answer(200, "application/json", "{\"ok\":true}");
        case ModbusException::IllegalDataValue:
            return jsonError(400, QStringLiteral("the value is out of range for point %1").arg(point));
        default:
            return jsonError(400, QStringLiteral("point %1 cannot be written: latches 9-15 (\"on\": true or false), "
                                                 "presets 21-24, 31-34 and 99 (\"value\": a number)")
                                      .arg(point));
        }
    }

    // Each part a client has not got as it is now.
    void sendChanges(QTcpSocket* socket, Client& client)
    {
        // Whole parts are compared as bytes and the copy is updated after each write, so an
        // unchanged part costs a comparison and no traffic.
        if (client.sentPoints != points_) {
            socket->write(event("points", points_));
            client.sentPoints = points_;
        }
        if (client.sentProgram != program_) {
            socket->write(event("program", program_));
            client.sentProgram = program_;
        }
        if (client.sentLive != live_) {
            socket->write(event("live", live_));
            client.sentLive = live_;
        }
        if (client.sentLog != log_) {
            socket->write(event("log", log_));
            client.sentLog = log_;
        }
    }

    // At most every PushIntervalMs: the parts made once for every client,
    // and the clients that do not keep up dropped.
    void push()
    {
        // With nobody connected the timer stops itself; the next connection starts it again.
        if (clients_.empty()) {
            pushTimer_->setEnabled(false);
            return;
        }
        const qint64 t = now();
        std::vector<QTcpSocket*> gone;
        bool anyEvents = false;
        for (auto& [socket, client] : clients_) {
            const qint64 pending = socket->bytesToWrite();
            // Less waiting than at the last look means that bytes moved: 40,000 then and 30,000
            // now counts as activity, and so does an empty queue. New events can hide such
            // progress by adding to the queue, which the bytesWritten signal makes up for.
            if (pending < client.pendingAt || pending == 0)
                client.activeMs = std::max(client.activeMs, t);
            client.pendingAt = pending;
            const bool stuck = pending > 0 && t - client.activeMs > StuckMs;
            // Applies to a connection with nothing left to send that is still open and not a
            // stream: its request has not arrived whole in time.
            const bool late = !client.events && socket->state() == QAbstractSocket::ConnectedState
                && pending == 0 && t - client.connectedMs > RequestTimeoutMs;
            // Only noted here and dropped after the loop, since erasing an entry would break the
            // iteration over the table.
            if (pending > MaxPendingBytes || stuck || late)
                gone.push_back(socket);
            anyEvents = anyEvents || client.events;
        }
        for (QTcpSocket* socket : gone)
            drop(socket);
        // The parts are built for streams alone, so with only plain requests open the work is
        // saved.
        if (!anyEvents)
            return;
        refreshParts();
        for (auto& [socket, client] : clients_) {
            if (!client.events)
                continue;
            sendChanges(socket, client);
            if (t - client.lastBeatMs >= HeartbeatMs) {
                // A line beginning with a colon is a comment in an event stream, which browsers
                // ignore. It gives a quiet stream some traffic, so a peer that has vanished shows
                // up as bytes that do not move.
                socket->write(": still here\n\n");
                client.lastBeatMs = t;
            }
        }
    }

    void refreshParts()
    {
        points_ = WebView::json(view_.points(portText_, portFailing_));
        // The rules as written only change with the code.
        if (const std::uint64_t revision = controller_.setup().code.revision(); revision != programRevision_ || program_.isEmpty()) {
            program_ = WebView::json(view_.program());
            programRevision_ = revision;
        }
        live_ = WebView::json(view_.live());
        log_ = WebView::json(view_.log());
    }

    Controller& controller_;
    // A copy, so the caller's options need not outlive the server, unlike the controller, which is
    // held by reference.
    WebOptions options_;
    // Null when no trace is kept; not owned, so it must outlive the server.
    const TraceRecorder* trace_;
    WebView view_;
    QTcpServer server_;
    // A std::map keeps references to its entries valid while others are added or erased, which
    // read() and serve() rely on when a write makes push() drop other clients.
    std::map<QTcpSocket*, Client> clients_;
    std::unique_ptr<IntervalTimer> pushTimer_;
    QElapsedTimer clock_;
    QString failure_;
    QString portText_;
    bool portFailing_ = false;
    QByteArray points_;
    QByteArray program_;
    std::uint64_t programRevision_ = 0;
    QByteArray live_;
    QByteArray log_;
};

WebServer::WebServer(Controller& controller, TimerService& timers, const WebOptions& options, const TraceRecorder* trace)
    : impl_(std::make_unique<Impl>(controller, timers, options, trace))
{
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Impl.
WebServer::~WebServer() = default;
bool WebServer::listen() { return impl_->listen(); }
bool WebServer::listening() const { return impl_->listening(); }
quint16 WebServer::port() const { return impl_->port(); }
QString WebServer::statusLine() const { return impl_->statusLine(); }
void WebServer::setPortText(const QString& text, bool failing) { impl_->setPortText(text, failing); }
int WebServer::clientCount() const { return impl_->clientCount(); }
int WebServer::eventClientCount() const { return impl_->eventClientCount(); }

} // namespace zendrell
