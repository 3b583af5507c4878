// The Modbus/TCP server in this process, on loopback: Qt's sockets on the
// event loop, the controller and the idle timers on the tests' fakes.
#include "platform/net/modbus_server.h"
#include "support/event_loop.h"
#include "support/rig.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace zendrell;
using namespace zendrell::test;

namespace {


quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray frame(int transaction, int unit, const QByteArray& pdu)
{
    QByteArray out;
    for (int word : {transaction, 0, static_cast<int>(pdu.size()) + 1}) {
        out.append(static_cast<char>(word >> 8));
        out.append(static_cast<char>(word & 0xFF));
    }
    out.append(static_cast<char>(unit));
    return out + pdu;
}

const QByteArray ReadOutputByte = QByteArray::fromHex("0400000001");

struct ServerRig {
    explicit ServerRig(int idleSeconds = 60)
    {
        application();
        options.endpoint = ModbusEndpoint{QHostAddress(QHostAddress::LocalHost), freePort()};
        options.idleSeconds = idleSeconds;
        server = std::make_unique<ModbusServer>(rig.controller, rig.timers, options);
        EXPECT_TRUE(server->listen()) << server->statusLine().toStdString();
    }

    std::unique_ptr<QTcpSocket> connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, options.endpoint->port);
        EXPECT_TRUE(spinUntil([&] {
            return socket->state() == QAbstractSocket::ConnectedState || socket->state() == QAbstractSocket::UnconnectedState;
        }));
        return socket;
    }

    // Sends the bytes and returns the answer of `size` bytes, or what came
    // before the connection closed.
    static QByteArray ask(QTcpSocket& socket, const QByteArray& bytes, qsizetype size)
    {
        socket.write(bytes);
        spinUntil([&] { return socket.bytesAvailable() >= size || socket.state() != QAbstractSocket::ConnectedState; });
        return socket.readAll();
    }

    // The test's clients are gone by now (made after the rig); the server
    // sees them go before it goes itself, as a running one would.
    ~ServerRig() { spinUntil([&] { return server->clientCount() == 0; }); }

    void idleFor(std::int64_t ms)
    {
        rig.clock.advance(ms);
        rig.timers.fireDue();
    }

    Rig rig;
    ModbusOptions options;
    std::unique_ptr<ModbusServer> server;
};

bool closedByServer(QTcpSocket& socket)
{
    return spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
}

} // namespace

TEST(ModbusServer, AnswersEveryUnitAndClosesOnBytesThatAreNoModbus)
{
    ServerRig s;
    s.rig.run(QStringLiteral("out 2\nout 3"), 60);
    EXPECT_EQ(s.server->statusLine(),
              QStringLiteral("Modbus/TCP: listening on %1 (read-only)").arg(s.options.endpoint->text()));
    auto client = s.connect();
    for (int unit : {0, 1, 17, 255}) {
        SCOPED_TRACE(unit);
        const QByteArray answer = ServerRig::ask(*client, frame(40 + unit, unit, ReadOutputByte), 11);
        EXPECT_EQ(answer.toHex(' '), frame(40 + unit, unit, QByteArray::fromHex("04020006")).toHex(' '));
    }
    // Two requests in one write (a function Qt does not know among them),
    // and one in pieces.
    const QByteArray two = frame(1, 2, ReadOutputByte) + frame(2, 2, QByteArray::fromHex("4101"));
    EXPECT_EQ(ServerRig::ask(*client, two, 11 + 9).toHex(' '),
              (frame(1, 2, QByteArray::fromHex("04020006")) + frame(2, 2, QByteArray::fromHex("c101"))).toHex(' '));
    const QByteArray whole = frame(3, 1, ReadOutputByte);
    client->write(whole.left(4));
    ASSERT_TRUE(spinUntil([&] { return client->bytesToWrite() == 0; }));
    EXPECT_EQ(ServerRig::ask(*client, whole.mid(4), 11).toHex(' '),
              frame(3, 1, QByteArray::fromHex("04020006")).toHex(' '));
    EXPECT_EQ(s.server->clientCount(), 1);

    client->write("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(closedByServer(*client));
    EXPECT_TRUE(spinUntil([&] { return s.server->clientCount() == 0; }));
    EXPECT_TRUE(client->readAll().isEmpty());

    // The server goes on for the next one.
    auto next = s.connect();
    EXPECT_EQ(ServerRig::ask(*next, frame(9, 1, ReadOutputByte), 11).size(), 11);
}

// A client that sends many requests at once is read a little at a time; the
// requests cut at the edges of those reads are still framed and answered.
TEST(ModbusServer, AnswersRequestsSentFasterThanTheyAreRead)
{
    ServerRig s;
    auto client = s.connect();
    QByteArray many, expected;
    for (int t = 0; t < 300; ++t) {
        // Of three sizes, so that the reads cut them at every offset.
        const QByteArray pdu = t % 3 == 0   ? ReadOutputByte
                               : t % 3 == 1 ? QByteArray::fromHex("0100000050")
                                            : QByteArray::fromHex("0300000009");
        many += frame(t, 1, pdu);
        expected += t % 3 == 0 ? frame(t, 1, QByteArray::fromHex("04020000"))
                    : t % 3 == 1 ? frame(t, 1, QByteArray::fromHex("010a") + QByteArray(10, '\0'))
                                 : frame(t, 1, QByteArray::fromHex("0312") + QByteArray::fromHex("03e803e803e803e8")
                                                   + QByteArray(8, '\0') + QByteArray::fromHex("03e8"));
    }
    ASSERT_GT(many.size(), 2000);
    const QByteArray answers = ServerRig::ask(*client, many, expected.size());
    ASSERT_EQ(answers.size(), expected.size());
    for (qsizetype at = 0; at < expected.size(); at += 6 + static_cast<std::uint8_t>(expected[at + 5])) {
        const qsizetype length = 6 + static_cast<std::uint8_t>(expected[at + 5]);
        ASSERT_EQ(answers.mid(at, length).toHex(' '), expected.mid(at, length).toHex(' ')) << "at byte " << at;
    }
    EXPECT_EQ(s.server->clientCount(), 1);
}

// Only complete requests keep a client: the idle time runs on the timers'
// clock from the last one.
TEST(ModbusServer, DropsAClientThatSendsNoCompleteRequestForTheIdleTime)
{
    ServerRig s(5);
    auto client = s.connect();
    ASSERT_TRUE(spinUntil([&] { return s.server->clientCount() == 1; }));
    s.idleFor(4000);
    ASSERT_EQ(ServerRig::ask(*client, frame(1, 1, ReadOutputByte), 11).size(), 11);
    s.idleFor(4000);
    ASSERT_EQ(client->state(), QAbstractSocket::ConnectedState);
    // Half a request does not count.
    client->write(frame(2, 1, ReadOutputByte).left(3));
    ASSERT_TRUE(spinUntil([&] { return client->bytesToWrite() == 0; }));
    s.idleFor(999);
    ASSERT_EQ(client->state(), QAbstractSocket::ConnectedState);
    s.idleFor(1);
    EXPECT_TRUE(closedByServer(*client));
    EXPECT_EQ(s.server->clientCount(), 0);
}

// Eight clients at once; a ninth is taken, and one that never asked, or
// else the least recently active, makes way: clients that sit idle cannot
// lock the others out.
TEST(ModbusServer, ANewClientIsTakenTheLeastRecentlyActiveMakesWay)
{
    ServerRig s;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < ModbusServer::MaxClients; ++i) {
        clients.push_back(s.connect());
        ASSERT_TRUE(spinUntil([&] { return s.server->clientCount() == i + 1; }));
    }
    // All but the last ask, in turn; then the first again.
    for (int i = 0; i + 1 < ModbusServer::MaxClients; ++i)
        ASSERT_EQ(ServerRig::ask(*clients[static_cast<std::size_t>(i)], frame(i, 1, ReadOutputByte), 11).size(), 11);
    ASSERT_EQ(ServerRig::ask(*clients[0], frame(9, 1, ReadOutputByte), 11).size(), 11);

    // The silent one makes way first, however recent.
    auto ninth = s.connect();
    EXPECT_TRUE(closedByServer(*clients.back()));
    EXPECT_EQ(ServerRig::ask(*ninth, frame(1, 1, ReadOutputByte), 11).size(), 11);
    EXPECT_EQ(s.server->clientCount(), ModbusServer::MaxClients);

    // Then the least recently active: the second (the first asked again).
    auto tenth = s.connect();
    EXPECT_TRUE(closedByServer(*clients[1]));
    EXPECT_EQ(ServerRig::ask(*tenth, frame(1, 1, ReadOutputByte), 11).size(), 11);
    for (std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u}) {
        EXPECT_EQ(clients[i]->state(), QAbstractSocket::ConnectedState) << i;
        EXPECT_EQ(ServerRig::ask(*clients[i], frame(2, 1, ReadOutputByte), 11).size(), 11) << i;
    }
    EXPECT_EQ(s.server->clientCount(), ModbusServer::MaxClients);

    // One goes; another comes in its place, and nobody makes way.
    clients.front()->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return s.server->clientCount() == ModbusServer::MaxClients - 1; }));
    auto another = s.connect();
    EXPECT_EQ(ServerRig::ask(*another, frame(1, 1, ReadOutputByte), 11).size(), 11);
    EXPECT_EQ(s.server->clientCount(), ModbusServer::MaxClients);
    EXPECT_EQ(clients[2]->state(), QAbstractSocket::ConnectedState);
}

TEST(ModbusServer, SaysWhyItCannotListen)
{
    ServerRig first;
    ModbusServer second(first.rig.controller, first.rig.timers, first.options);
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.listening());
    EXPECT_TRUE(second.statusLine().startsWith(
        QStringLiteral("Modbus/TCP: cannot listen on %1: ").arg(first.options.endpoint->text())))
        << second.statusLine().toStdString();
    // The first goes on.
    auto client = first.connect();
    EXPECT_EQ(ServerRig::ask(*client, frame(1, 1, ReadOutputByte), 11).size(), 11);
}

// An IPv6 address is listened on as it is, and the status line names the
// address read back from the socket.
TEST(ModbusServer, ListensOnTheIPv6AddressAskedFor)
{
    application();
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "no IPv6 loopback here";
    const quint16 port = probe.serverPort();
    probe.close();

    Rig rig;
    ModbusOptions options;
    options.endpoint = ModbusEndpoint{QHostAddress(QStringLiteral("::1")), port};
    ModbusServer server(rig.controller, rig.timers, options);
    ASSERT_TRUE(server.listen()) << server.statusLine().toStdString();
    EXPECT_EQ(server.statusLine(), QStringLiteral("Modbus/TCP: listening on [::1]:%1 (read-only)").arg(port));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHostIPv6, port);
    ASSERT_TRUE(spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_EQ(ServerRig::ask(client, frame(1, 1, ReadOutputByte), 11).size(), 11);
    // Nothing on IPv4.
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(spinUntil([&] { return other.state() == QAbstractSocket::UnconnectedState; }));
    client.disconnectFromHost();
    spinUntil([&] { return server.clientCount() == 0; });
}

// A client that sends requests and never reads its answers: once a few
// answers wait, its requests stay unread (they back up to the client), the
// others are served, and after 10 s without its answers moving it is
// dropped.
TEST(ModbusServer, StopsReadingAClientThatDoesNotReadAndDropsItWhenStuck)
{
    ServerRig s;
    auto reader = s.connect();
    auto flood = s.connect();
    ASSERT_TRUE(spinUntil([&] { return s.server->clientCount() == 2; }));
    const QByteArray readEight = frame(1, 1, QByteArray::fromHex("0400000008"));
    QByteArray many;
    for (int i = 0; i < 1'400'000; ++i) // 16 MiB of requests, 35 MiB of answers
        many += readEight;
    flood->setReadBufferSize(1); // it reads nothing
    flood->write(many);

    // Its requests back up: what it wrote stops going out, and stays so.
    qint64 left = -1;
    ASSERT_TRUE(spinUntil([&] {
        const qint64 before = flood->bytesToWrite();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        left = flood->bytesToWrite();
        return left > 0 && left == before;
    }));
    EXPECT_GT(left, 4 * 1024 * 1024) << "most of its requests were never taken";
    EXPECT_EQ(ServerRig::ask(*reader, frame(2, 1, ReadOutputByte), 11).size(), 11) << "the other one is served";

    s.idleFor(9'999);
    EXPECT_EQ(flood->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(s.server->clientCount(), 2);
    s.idleFor(1);
    bool dropped = spinUntil([&] { return s.server->clientCount() == 1; });
    if (!dropped) {
        // A slow build (the sanitizers) may have taken the last of its
        // answers after the check above saw them stop: one more stuck spell.
        s.idleFor(10'000);
        dropped = spinUntil([&] { return s.server->clientCount() == 1; });
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(closedByServer(*flood));
    EXPECT_EQ(ServerRig::ask(*reader, frame(3, 1, ReadOutputByte), 11).size(), 11);
}

// A client that stops reading for a while and then reads again gets every
// answer, in order, none lost while it was not read.
TEST(ModbusServer, AnswersEverythingOnceAClientReadsAgain)
{
    ServerRig s;
    auto client = s.connect();
    const int count = 1'400'000; // 16 MiB of requests, 33 MiB of answers
    QByteArray many;
    for (int t = 0; t < count; ++t)
        many += frame(t & 0xFFFF, 1, QByteArray::fromHex("0400000008"));
    client->setReadBufferSize(1);
    client->write(many);
    ASSERT_TRUE(spinUntil([&] {
        const qint64 before = client->bytesToWrite();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return before > 0 && client->bytesToWrite() == before;
    })) << "its requests back up";

    client->setReadBufferSize(0);
    const qsizetype answerSize = 6 + 3 + 16;
    QByteArray answers;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answers.size() < count * answerSize && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        answers += client->readAll();
    }
    ASSERT_EQ(answers.size(), count * answerSize);
    for (int t : {0, 1, count / 2, count - 1}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(static_cast<std::uint8_t>(answers[t * answerSize]), (t & 0xFFFF) >> 8);
        EXPECT_EQ(static_cast<std::uint8_t>(answers[t * answerSize + 1]), t & 0xFF);
    }
    EXPECT_EQ(s.server->clientCount(), 1);
}
