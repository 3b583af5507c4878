#pragma once

#include "modbus_requests.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace zendrell {

// One Modbus/TCP request as it came: the transaction and unit the answer
// repeats, and the request itself.
struct ModbusFrame {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    ModbusPdu pdu;
};

// Cuts the bytes of one connection into Modbus/TCP frames: a 7-byte header
// (transaction, protocol 0, length of what follows, unit) and the request.
// Bytes that cannot be Modbus/TCP (another protocol number, a length below 2
// or above 254, the most a request can have) mean the connection is to be
// dropped: nothing after them can be framed.
class ModbusFrameReader {
public:
    static constexpr int HeaderSize = 7;
    static constexpr int MaxLength = 254; // unit + a request of at most 253 bytes

    // Takes bytes as they arrive. Returns false once they cannot be Modbus/TCP.
    bool take(QByteArrayView bytes);
    // The complete frames taken so far and not yet handed out, in order.
    std::vector<ModbusFrame> takeFrames();
    // Bytes of a frame still incomplete.
    qsizetype pendingBytes() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    std::vector<ModbusFrame> frames_;
    bool broken_ = false;
};

} // namespace zendrell
