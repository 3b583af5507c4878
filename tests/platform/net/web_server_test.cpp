// The web monitor's server in this process, on loopback: Qt's sockets and
// timers on the event loop, the controller on the tests' fakes.
#include "platform/net/web_server.h"
#include "platform/qt/qt_timer_service.h"
#include "support/event_loop.h"
#include "support/rig.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace zendrell;
using namespace zendrell::test;

namespace {


// Each WebRig gets this token, also the read-only one, so a write refused there is refused for the
// option and not for want of a token.
const QByteArray WriteToken = "a-token-of-some-length-0123456789";

struct WebRig {
    WebRig(bool writes = false)
    {
        application();
        WebOptions options;
        // Port 0 lets the system pick a free port; clients must ask server->port() for it after
        // listen().
        options.endpoint = ModbusEndpoint{QHostAddress::LocalHost, 0};
        options.writesAllowed = writes;
        options.token = WriteToken;
        // Input 1 is on before the run, so the program switches output 2 on and the state has one
        // output off and one on to tell apart.
        rig.setInputs({1});
        rig.run(QStringLiteral("input 1 out 2"));
        server = std::make_unique<WebServer>(rig.controller, timers, options, nullptr);
        EXPECT_TRUE(server->listen());
    }

    std::unique_ptr<QTcpSocket> connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        // This blocks without running the event loop: the system completes the connection from the
        // listening socket's queue, and the server, in this same thread, takes it only once the
        // loop spins.
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    // One request and its whole answer (the server closes after it).
    QByteArray ask(const QByteArray& request)
    {
        auto socket = connect();
        socket->write(request);
        QByteArray got;
        // The answer is gathered on each pass until the server closes. The result of the wait is
        // not checked here, so a connection that stays open shows only in what the caller
        // compares.
        spinUntil([&] {
            got += socket->readAll();
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
        return got + socket->readAll();
    }

    // The server is built on the controller and the timers, so both are declared before it:
    // members are destroyed in reverse order, and the server goes first.
    Rig rig;
    QtTimerService timers;
    std::unique_ptr<WebServer> server;
};

// An empty authorization leaves the header out altogether, which is a different case from a header
// with a wrong token.
QByteArray writeRequest(const QByteArray& body, const QByteArray& authorization)
{
    return "POST /write HTTP/1.1\r\nContent-Type: application/json\r\n"
        + (authorization.isEmpty() ? QByteArray() : "Authorization: " + authorization + "\r\n")
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(WebServer, ServesItsOwnPageAndNothingElse)
{
    WebRig web;
    const QByteArray page = web.ask("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\n")) << page.left(200).toStdString();
    EXPECT_TRUE(page.contains("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(page.contains("Content-Security-Policy: default-src 'none'; script-src 'self';"));
    EXPECT_TRUE(page.contains("<script src=\"/monitor.js\" defer></script>"));
    EXPECT_FALSE(page.contains("http://")) << "nothing fetched from elsewhere";
    EXPECT_TRUE(web.ask("GET /monitor.js HTTP/1.1\r\n\r\n").contains("new EventSource(\"/events\")"));
    for (const char* path : {"/../../etc/passwd", "/etc/passwd", "/web/index.html", "/%2e%2e/x"})
        EXPECT_TRUE(web.ask(QByteArray("GET ") + path + " HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 404 ")) << path;
    EXPECT_TRUE(web.ask("DELETE / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 405 "));
    EXPECT_TRUE(web.ask("nonsense\r\n\r\n").startsWith("HTTP/1.1 400 "));
    const QByteArray state = web.ask("GET /state HTTP/1.1\r\n\r\n");
    // Compared as text, so the order of the keys counts as well as the values: output 1 is off,
    // output 2 was switched on by the rig's program.
    EXPECT_TRUE(state.contains("\"outputs\":[{\"label\":\"\",\"n\":1,\"on\":false},{\"label\":\"\",\"n\":2,\"on\":true}"))
        << state.toStdString();
}

TEST(WebServer, PushesEachPartWhenItChanges)
{
    WebRig web;
    auto events = web.connect();
    events->write("GET /events HTTP/1.1\r\n\r\n");
    QByteArray got;
    // The log event marks the end of the first batch: the checks below expect hello, points and
    // program to have come before it.
    ASSERT_TRUE(spinUntil([&] {
        got += events->readAll();
        return got.contains("event: log\n");
    })) << got.toStdString();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"));
    EXPECT_TRUE(got.contains("event: hello\ndata: {\"writes\":false}\n\n"));
    EXPECT_TRUE(got.contains("event: points\n"));
    EXPECT_TRUE(got.contains("event: program\n"));
    // A change of the controller reaches the page; what did not change is not sent again.
    got.clear();
    // The first batch was cleared from got, so a program event found after this change would be
    // one sent again.
    web.rig.setup.outputLabels[2].set(QStringLiteral("Lamp"));
    ASSERT_TRUE(spinUntil([&] {
        got += events->readAll();
        return got.contains("\"label\":\"Lamp\"");
    })) << got.toStdString();
    EXPECT_FALSE(got.contains("event: program\n"));
    EXPECT_EQ(web.server->eventClientCount(), 1);
}

TEST(WebServer, WritesNeedTheOptionAndTheToken)
{
    {
        WebRig readOnly;
        // The token is the right one, so only the option stands in the way: 403 here, against 401
        // below for a missing or wrong token.
        EXPECT_TRUE(readOnly.ask(writeRequest("{\"point\":9,\"on\":true}", "Bearer " + WriteToken)).startsWith("HTTP/1.1 403 "));
        EXPECT_FALSE(readOnly.rig.controller.state().outputValues[9]);
    }
    WebRig web(true);
    const struct {
        QByteArray body;
        QByteArray authorization;
        int code;
    } cases[] = {
        {"{\"point\":9,\"on\":true}", "", 401},
        {"{\"point\":9,\"on\":true}", "Bearer wrong", 401},
        {"{\"point\":9,\"on\":true}", "Bearer " + WriteToken + "x", 401},
        {"{\"point\":2,\"on\":true}", "Bearer " + WriteToken, 400},  // a real output: not over the network
        {"{\"point\":21,\"value\":-1}", "Bearer " + WriteToken, 400},
        {"not json", "Bearer " + WriteToken, 400},
        {"{\"point\":9,\"on\":true}", "Bearer " + WriteToken, 200},
        {"{\"point\":21,\"value\":2500}", "Bearer " + WriteToken, 200},
    };
    // All cases share one server, and the two accepted writes come last: the state checked after
    // the loop is what they left, output 9 on and the preset at 2500.
    for (const auto& c : cases) {
        const QByteArray got = web.ask(writeRequest(c.body, c.authorization));
        EXPECT_TRUE(got.startsWith("HTTP/1.1 " + QByteArray::number(c.code) + ' ')) << c.body.toStdString() << ": "
                                                                                   << got.toStdString();
    }
    EXPECT_TRUE(web.rig.controller.state().outputValues[9]);
    EXPECT_EQ(web.rig.setup.timerPresets[1].text(), QStringLiteral("2500"));
}

TEST(WebServer, AClientThatDoesNotReadIsDroppedAndAFullTableMakesWay)
{
    WebRig web;
    // A page that never reads its events (another process, as a browser
    // tab that hangs would be): they pile up until it is dropped, while
    // another page keeps getting its own.
    QProcess stalled;
    // The small receive buffer is set before connecting and nothing is ever received, so the
    // server's sending soon backs up. A QTcpSocket here would not do as it stands: the event loop
    // would go on reading into its buffer.
    stalled.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import socket, sys, time\n"
                                  "s = socket.socket()\n"
                                  "s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)\n"
                                  "s.connect(('127.0.0.1', %1))\n"
                                  "s.sendall(b'GET /events HTTP/1.1\\r\\n\\r\\n')\n"
                                  "time.sleep(120)\n")
                       .arg(web.server->port())});
    ASSERT_TRUE(stalled.waitForStarted(5000));
    auto reader = web.connect();
    reader->write("GET /events HTTP/1.1\r\n\r\n");
    // waitForStarted() only tells that the process runs; a count of 2 tells that both event
    // streams are open before the changes begin.
    ASSERT_TRUE(spinUntil([&] { return web.server->eventClientCount() == 2; }));
    int changes = 0;
    QByteArray got;
    // The letter moves on with each pass (a, b, ... z, then a again), so no label equals the one
    // before it. The reader is emptied each time to keep it from stalling too, and got is cut to
    // its last 10,000 bytes to stay small.
    ASSERT_TRUE(spinUntil([&] {
        // A long label changes the points at every push.
        web.rig.setup.outputLabels[1].set(QString(20'000, QChar(u'a' + changes++ % 26)));
        got += reader->readAll();
        if (got.size() > 1'000'000)
            got = got.right(10'000);
        return web.server->eventClientCount() == 1;
    }, 60)) << "the stalled page was never dropped";
    stalled.kill();
    stalled.waitForFinished();
    const int before = static_cast<int>(got.size());
    // That one client is left does not tell which; this text arriving at the reader does. The
    // search starts at the old end of got, which is no longer cut.
    web.rig.setup.outputLabels[1].set(QStringLiteral("still here"));
    ASSERT_TRUE(spinUntil([&] {
        got += reader->readAll();
        return got.indexOf("still here", before) >= 0;
    }));

    // A flood of connections that say nothing: the table stays bounded, and
    // a new page still gets in.
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    int tried = 0;
    // One connection is opened per pass, so the event loop can take each in between. The vector
    // keeps the sockets alive, since destroying one would close it and free a place by itself.
    ASSERT_TRUE(spinUntil([&] {
        if (tried < 3 * WebServer::MaxClients) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, web.server->port());
            ++tried;
        }
        return tried == 3 * WebServer::MaxClients && web.server->clientCount() == WebServer::MaxClients;
    }));
    int dropped = 0;
    // Counted afresh on each pass, from the clients' side. Of 3 * MaxClients connections at most
    // MaxClients can stay, so at least 2 * MaxClients have to go; the check is content with one
    // fewer.
    ASSERT_TRUE(spinUntil([&] {
        dropped = 0;
        for (const auto& socket : flood)
            dropped += socket->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return dropped >= 2 * WebServer::MaxClients - 1; // the quietest made way for each newcomer
    })) << dropped;
    EXPECT_TRUE(web.ask("GET /state HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 OK"));
    // Not an exact count: the request above took a place in the full table and gave it up again
    // when its answer ended.
    EXPECT_LE(web.server->clientCount(), WebServer::MaxClients);
}
