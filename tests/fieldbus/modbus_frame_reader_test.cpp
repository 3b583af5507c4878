/*
 * Checks that a stream of bytes is cut into Modbus TCP frames wherever it is split, and that bytes
 * which cannot be Modbus end the framing for good. Requests are built as wire bytes and fed to
 * take(), whose result says whether the stream can still be framed; takeFrames() then hands over
 * the frames completed so far. An incomplete frame is no error, it only waits for more bytes.
 */
#include "fieldbus/modbus_frame_reader.h"

#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// The length word counts the unit byte as well as the PDU, hence the + 1: ReadOne has 5 bytes, so
// the length is 6 and the whole frame 12 bytes. A negative length asks for this value; the broken
// rows pass their own.
QByteArray frame(int transaction, int unit, QByteArray pdu, int protocol = 0, int length = -1)
{
    if (length < 0)
        length = static_cast<int>(pdu.size()) + 1;
    QByteArray out;
    // Header words go high byte first.
    for (int word : {transaction, protocol, length}) {
        out.append(static_cast<char>(word >> 8));
        out.append(static_cast<char>(word & 0xFF));
    }
    out.append(static_cast<char>(unit));
    return out + pdu;
}

const QByteArray ReadOne = QByteArray::fromHex("0300000001");

} // namespace

TEST(ModbusFrameReader, CutsFramesHoweverTheBytesArrive)
{
    const QByteArray two = frame(7, 1, ReadOne) + frame(8, 255, QByteArray::fromHex("0600010005"));
    // Whole, and a byte at a time.
    for (const bool byByte : {false, true}) {
        SCOPED_TRACE(byByte ? "a byte at a time" : "whole");
        ModbusFrameReader reader;
        std::vector<ModbusFrame> frames;
        if (byByte) {
            // Collecting after every byte also shows that a frame is handed out once: a repeat
            // would make more than two.
            for (char c : two) {
                ASSERT_TRUE(reader.take(QByteArrayView(&c, 1)));
                for (ModbusFrame& f : reader.takeFrames())
                    frames.push_back(std::move(f));
            }
        } else {
            ASSERT_TRUE(reader.take(two));
            frames = reader.takeFrames();
        }
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].transaction, 7);
        EXPECT_EQ(frames[0].unit, 1);
        EXPECT_EQ(frames[0].pdu, (ModbusPdu{0x03, QByteArray::fromHex("00000001")}));
        EXPECT_EQ(frames[1].transaction, 8);
        EXPECT_EQ(frames[1].unit, 255);
        EXPECT_EQ(frames[1].pdu, (ModbusPdu{0x06, QByteArray::fromHex("00010005")}));
        EXPECT_EQ(reader.pendingBytes(), 0);
    }
}

TEST(ModbusFrameReader, BytesThatAreNoModbusBreakTheConnection)
{
    struct Row {
        const char* what;
        QByteArray bytes;
        bool ok;
        int frames;
    };
    // The limit lies between 253 PDU bytes, accepted, and 254, refused. The halves are 5 of the 7
    // header bytes and 9 of 12 frame bytes, so they stay pending. In the HTTP text, "T " falls on
    // the protocol word, which is then not 0. A good frame ahead of a bad one is still delivered,
    // though take() returns false.
    const Row rows[] = {
        {"a request without data (the answer says what is wrong)", frame(1, 1, QByteArray(1, '\x03')), true, 1},
        {"the largest request", frame(1, 1, QByteArray(253, '\x10')), true, 1},
        {"half a header", frame(1, 1, ReadOne).left(5), true, 0},
        {"half a request", frame(1, 1, ReadOne).left(9), true, 0},
        {"protocol 1", frame(1, 1, ReadOne, 1), false, 0},
        {"no function code", frame(1, 1, QByteArray(), 0, 1), false, 0},
        {"length 0", frame(1, 1, QByteArray(), 0, 0), false, 0},
        {"a request longer than any", frame(1, 1, QByteArray(254, '\x10')), false, 0},
        {"a good frame, then one too long", frame(1, 1, ReadOne) + frame(2, 1, ReadOne, 0, 3000), false, 1},
        {"another protocol", QByteArray("GET / HTTP/1.1\r\n\r\n"), false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ModbusFrameReader reader;
        EXPECT_EQ(reader.take(r.bytes), r.ok);
        EXPECT_EQ(reader.takeFrames().size(), static_cast<std::size_t>(r.frames));
        if (!r.ok) {
            // Nothing after broken bytes can be framed.
            EXPECT_FALSE(reader.take(frame(3, 1, ReadOne)));
            EXPECT_TRUE(reader.takeFrames().empty());
        }
    }
}
