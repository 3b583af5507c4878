// The Modbus/TCP module port on a scripted connection and the manual clock's
// timers: what it asks, when, and what it makes of the answers.
#include "platform/net/modbus_module_port.h"

#include "base/input_pins.h"
#include "support/manual_clock.h"
#include "support/manual_timer_service.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zendrell;

namespace {

// The connection as a test scripts it: it records what the port does and
// answers only when told.
class ScriptedLink final : public ModbusModuleLink {
public:
    // `allSent` outlives the link, which goes with its port.
    explicit ScriptedLink(std::vector<ModbusFrame>& allSent) : allSent_(allSent) {}

    void open(const QString& host, std::uint16_t port) override
    {
        ++opens;
        openHost = host;
        openPort = port;
        isOpen = true;
    }
    void send(const QByteArray& bytes) override
    {
        ASSERT_TRUE(isOpen);
        ASSERT_TRUE(reader.take(bytes));
        for (ModbusFrame& f : reader.takeFrames()) {
            allSent_.push_back(f);
            sent.push_back(std::move(f));
        }
    }
    void close() override
    {
        isOpen = false;
        reader = ModbusFrameReader();
    }

    void connect() { onConnected(); }
    void drop(const QString& why)
    {
        isOpen = false;
        onClosed(why);
    }
    // Answers the last request with this PDU.
    void answer(const ModbusPdu& pdu)
    {
        const ModbusFrame& last = sent.back();
        onReceived(modbusTcpFrame({last.transaction, last.unit, pdu}));
    }
    void answerWith(int functionCode, const char* hex)
    {
        answer({static_cast<std::uint8_t>(functionCode), QByteArray::fromHex(hex)});
    }

    int opens = 0;
    QString openHost;
    std::uint16_t openPort = 0;
    bool isOpen = false;
    std::vector<ModbusFrame> sent;
    ModbusFrameReader reader;

private:
    std::vector<ModbusFrame>& allSent_;
};

ModbusPdu pdu(int functionCode, const char* hex) { return {static_cast<std::uint8_t>(functionCode), QByteArray::fromHex(hex)}; }

const ModbusPdu ReadInputs = pdu(0x02, "00000005");

ModbusModuleConfig standardConfig()
{
    ModbusModuleConfig config;
    config.host = QStringLiteral("192.168.1.50");
    return config;
}

class ModbusModulePortTest : public ::testing::Test {
protected:
    void start(const ModbusModuleConfig& config = standardConfig())
    {
        auto link = std::make_unique<ScriptedLink>(allSent_);
        link_ = link.get();
        port_ = std::make_unique<ModbusModulePort>(config, timers_, std::move(link));
        port_->healthChanged = [this] { health.push_back(port_->failure()); };
    }

    // Moves the clock a millisecond at a time, the timers ticking as due.
    void advance(int ms)
    {
        for (int i = 0; i < ms; ++i) {
            clock_.advance(1);
            timers_.fireDue();
        }
    }

    // Connects and answers the first poll with these five inputs.
    void connectWithInputs(const char* bitsHex = "00")
    {
        link_->connect();
        ASSERT_EQ(link_->sent.back().pdu, ReadInputs);
        link_->answer(pdu(0x02, (QByteArray("01") + bitsHex).constData()));
    }

    std::uint8_t inputs() { return inputBitsFromStatus(port_->in(StatusRegister)); }

    ManualClock clock_;
    ManualTimerService timers_{clock_};
    std::vector<ModbusFrame> allSent_;
    ScriptedLink* link_ = nullptr;
    std::unique_ptr<ModbusModulePort> port_;
    std::vector<QString> health;
};

} // namespace

TEST_F(ModbusModulePortTest, PollsTheInputsEveryPeriodIntoTheStatusRegister)
{
    start();
    EXPECT_EQ(link_->opens, 1);
    EXPECT_EQ(link_->openHost, "192.168.1.50");
    EXPECT_EQ(link_->openPort, 502);
    connectWithInputs("05"); // inputs 1 and 3
    EXPECT_EQ(inputs(), 0x05);
    EXPECT_EQ(port_->in(StatusRegister), statusFromInputBits(0x05));
    EXPECT_EQ(link_->sent.size(), 1u);

    advance(9);
    EXPECT_EQ(link_->sent.size(), 1u);
    advance(1);
    ASSERT_EQ(link_->sent.size(), 2u);
    EXPECT_EQ(link_->sent[1].pdu, ReadInputs);
    EXPECT_EQ(link_->sent[1].unit, 1);
    EXPECT_NE(link_->sent[1].transaction, link_->sent[0].transaction);
    link_->answerWith(0x02, "0110"); // input 5
    EXPECT_EQ(inputs(), 0x10);
    EXPECT_FALSE(port_->failing());
    EXPECT_TRUE(health.empty());
}

TEST_F(ModbusModulePortTest, EachPlaceOfTheInputsAndOutputsIsAskedForItsWay)
{
    using In = ModbusModuleConfig::Inputs;
    using Out = ModbusModuleConfig::Outputs;
    struct Row {
        const char* what;
        In in;
        int inAddress, inBit;
        Out out;
        int outAddress, outBit;
        ModbusPdu read, answer;
        std::uint8_t inputs;
        ModbusPdu write, written;
    };
    const Row rows[] = {
        {"discrete inputs and coils", In::DiscreteInputs, 8, 0, Out::Coils, 16, 0, pdu(0x02, "00080005"),
         pdu(0x02, "0113"), 0x13, pdu(0x0F, "0010000801A1"), pdu(0x0F, "00100008")},
        {"coils as inputs", In::Coils, 100, 0, Out::Coils, 0, 0, pdu(0x01, "00640005"), pdu(0x01, "0101"), 0x01,
         pdu(0x0F, "0000000801A1"), pdu(0x0F, "00000008")},
        {"registers", In::InputRegister, 3, 4, Out::HoldingRegister, 9, 8, pdu(0x04, "00030001"),
         pdu(0x04, "0201F0"), 0x1F, pdu(0x06, "0009A100"), pdu(0x06, "0009A100")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModbusModuleConfig config = standardConfig();
        config.inputs = row.in;
        config.inputAddress = static_cast<std::uint16_t>(row.inAddress);
        config.inputBit = row.inBit;
        config.outputs = row.out;
        config.outputAddress = static_cast<std::uint16_t>(row.outAddress);
        config.outputBit = row.outBit;
        start(config);
        link_->connect();
        ASSERT_EQ(link_->sent.size(), 1u);
        EXPECT_EQ(link_->sent[0].pdu, row.read);
        link_->answer(row.answer);
        EXPECT_EQ(inputs(), row.inputs);
        port_->out(DataRegister, 0xA1);
        ASSERT_EQ(link_->sent.size(), 2u);
        EXPECT_EQ(link_->sent[1].pdu, row.write);
        link_->answer(row.written);
        EXPECT_FALSE(port_->failing()) << port_->failure().toStdString();
    }
}

TEST_F(ModbusModulePortTest, OnlyTheLatestByteIsWrittenAndOnlyWhenItChanges)
{
    start();
    // Nothing is written before the controller writes its byte.
    connectWithInputs();
    advance(10);
    ASSERT_EQ(link_->sent.size(), 2u);
    EXPECT_EQ(link_->sent.back().pdu, ReadInputs);
    // While the poll waits for its answer the scan goes on writing.
    port_->out(DataRegister, 0x01);
    port_->out(DataRegister, 0x03);
    port_->out(DataRegister, 0x07);
    EXPECT_EQ(port_->in(DataRegister), 0x07);
    EXPECT_EQ(link_->sent.size(), 2u);
    link_->answerWith(0x02, "0100");
    ASSERT_EQ(link_->sent.size(), 3u);
    EXPECT_EQ(link_->sent.back().pdu, modbusWriteCoilsRequest(0, 8, 0x07));
    link_->answerWith(0x0F, "00000008");
    EXPECT_EQ(link_->sent.size(), 3u);
    // The same byte again is no request.
    port_->out(DataRegister, 0x07);
    EXPECT_EQ(link_->sent.size(), 3u);
    // A change is sent at once, not at the next poll.
    port_->out(DataRegister, 0x06);
    ASSERT_EQ(link_->sent.size(), 4u);
    EXPECT_EQ(link_->sent.back().pdu, modbusWriteCoilsRequest(0, 8, 0x06));
}

TEST_F(ModbusModulePortTest, ALostModuleIsFailingAndAfterAGrowingPauseGetsTheByteOfNow)
{
    start();
    connectWithInputs();
    port_->out(DataRegister, 0xFF);
    link_->answerWith(0x0F, "00000008");

    link_->drop(QStringLiteral("connection closed by the module"));
    EXPECT_TRUE(port_->failing());
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: connection closed by the module");
    // Stop while the module is away.
    port_->out(DataRegister, 0x00);

    // Each attempt that fails doubles the pause, up to its most.
    std::vector<int> pauses;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int opens = link_->opens;
        int waited = 0;
        while (link_->opens == opens && waited < 10'000) {
            advance(1);
            ++waited;
        }
        pauses.push_back(waited);
        link_->drop(QStringLiteral("cannot connect: Connection refused"));
    }
    EXPECT_EQ(pauses, (std::vector<int>{100, 200, 400, 800, 1600, 3200, 5000, 5000}));
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: cannot connect: Connection refused");

    advance(5000);
    link_->connect();
    // Its first request is the byte the controller holds now: off, not the
    // 0xFF it had before.
    ASSERT_FALSE(link_->sent.empty());
    EXPECT_EQ(link_->sent.back().pdu, modbusWriteCoilsRequest(0, 8, 0x00));
    // Connected is not yet working, nor is a write answered: an answered poll is.
    EXPECT_TRUE(port_->failing());
    link_->answerWith(0x0F, "00000008");
    EXPECT_TRUE(port_->failing());
    EXPECT_EQ(link_->sent.back().pdu, ReadInputs);
    link_->answerWith(0x02, "0100");
    EXPECT_FALSE(port_->failing());
    EXPECT_EQ(health.back(), "");
    // Working again, the next loss starts from the shortest pause.
    link_->drop(QStringLiteral("connection closed by the module"));
    const int opens = link_->opens;
    advance(100);
    EXPECT_EQ(link_->opens, opens + 1);
    // A module back from a restart may hold anything: it is given the byte
    // even when the controller's has not changed.
    link_->connect();
    EXPECT_EQ(link_->sent.back().pdu, modbusWriteCoilsRequest(0, 8, 0x00));
}

TEST_F(ModbusModulePortTest, ARequestNotAnsweredInTimeEndsTheConnection)
{
    start();
    connectWithInputs();
    advance(10);
    advance(199);
    EXPECT_FALSE(port_->failing());
    EXPECT_TRUE(link_->isOpen);
    advance(1);
    EXPECT_TRUE(port_->failing());
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: no answer in 200 ms");
    EXPECT_FALSE(link_->isOpen);
    advance(100);
    EXPECT_TRUE(link_->isOpen);

    // And a connection that does not come within its wait.
    advance(ModbusModulePort::MinConnectWaitMs);
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: no connection in 1000 ms");
    EXPECT_FALSE(link_->isOpen);
}

TEST_F(ModbusModulePortTest, ExceptionsAreFailuresOnALiveConnection)
{
    start();
    link_->connect();
    link_->answerWith(0x82, "02");
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: reading discrete inputs 0-4: exception 2 (illegal data address)");
    EXPECT_TRUE(link_->isOpen);

    // A refused write is tried again at the next poll, not at once.
    port_->out(DataRegister, 0x01);
    ASSERT_EQ(link_->sent.size(), 2u);
    link_->answerWith(0x8F, "04");
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: writing coils 0-7: exception 4 (server device failure)");
    EXPECT_EQ(link_->sent.size(), 2u);
    advance(10);
    ASSERT_EQ(link_->sent.size(), 3u);
    EXPECT_EQ(link_->sent.back().pdu, modbusWriteCoilsRequest(0, 8, 0x01));
    link_->answerWith(0x0F, "00000008");
    // The reads still fail.
    EXPECT_EQ(port_->failure(), "192.168.1.50:502 unit 1: reading discrete inputs 0-4: exception 2 (illegal data address)");
    link_->answerWith(0x02, "0101");
    EXPECT_FALSE(port_->failing());
    EXPECT_EQ(inputs(), 0x01);
}

TEST_F(ModbusModulePortTest, AnswersThatDoNotFitEndTheConnection)
{
    struct Row {
        const char* what;
        QByteArray bytes; // after the first poll was sent
        const char* failure;
    };
    const Row rows[] = {
        {"another transaction", modbusTcpFrame({0x7777, 1, pdu(0x02, "0100")}), "an answer to no request of ours"},
        {"another unit", modbusTcpFrame({1, 2, pdu(0x02, "0100")}), "an answer to no request of ours"},
        {"another function", modbusTcpFrame({1, 1, pdu(0x01, "0100")}),
         "reading discrete inputs 0-4: an answer that does not fit the request"},
        {"no Modbus/TCP", QByteArray::fromHex("0001000500060102"), "an answer that is not Modbus/TCP"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        link_->connect();
        ASSERT_EQ(link_->sent.back().transaction, 1);
        link_->onReceived(row.bytes);
        EXPECT_EQ(port_->failure(), QStringLiteral("192.168.1.50:502 unit 1: %1").arg(QLatin1String(row.failure)));
        EXPECT_FALSE(link_->isOpen);
    }
}

TEST_F(ModbusModulePortTest, AByteNotYetGivenIsSentWhenThePortGoes)
{
    start();
    connectWithInputs();
    port_->out(DataRegister, 0x01);
    link_->answerWith(0x0F, "00000008");
    advance(10);
    // Stop, while the poll waits for its answer; then the program ends.
    port_->out(DataRegister, 0x00);
    ASSERT_EQ(allSent_.back().pdu, ReadInputs);
    port_.reset();
    EXPECT_EQ(allSent_.back().pdu, modbusWriteCoilsRequest(0, 8, 0x00));
}
