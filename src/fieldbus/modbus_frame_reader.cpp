/*
 * Collects the bytes of a connection in a buffer and cuts off each complete frame, however the
 * bytes were split on arrival. take() queues frames until takeFrames() empties the queue; a bad
 * header stops the reader for good.
 */
#include "modbus_frame_reader.h"

namespace zendrell {

namespace {

std::uint16_t word(const QByteArray& data, qsizetype at)
{
    // High byte first: 0x01 0x02 is 258. The casts keep bytes from 0x80 up from being
    // sign-extended.
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[at]) << 8) | static_cast<std::uint8_t>(data[at + 1]));
}

} // namespace

bool ModbusFrameReader::take(QByteArrayView bytes)
{
    if (broken_)
        return false;
    buffer_.append(bytes);
    qsizetype at = 0;
    // The length counts the unit byte and the request.
    while (buffer_.size() - at >= HeaderSize) {
        const std::uint16_t protocol = word(buffer_, at + 2);
        const int length = word(buffer_, at + 4);
        if (protocol != 0 || length < 2 || length > MaxLength) {
            // Frames queued before the bad header stay available to takeFrames().
            broken_ = true;
            buffer_.clear();
            return false;
        }
        // Six bytes precede what the length counts: length 6 makes a frame of 12 bytes, 4 of them
        // data after unit and function code.
        if (buffer_.size() - at < 6 + length)
            break;
        ModbusFrame frame;
        frame.transaction = word(buffer_, at);
        frame.unit = static_cast<std::uint8_t>(buffer_[at + 6]);
        frame.pdu.functionCode = static_cast<std::uint8_t>(buffer_[at + 7]);
        frame.pdu.data = buffer_.mid(at + 8, length - 2);
        frames_.push_back(std::move(frame));
        at += 6 + length;
    }
    buffer_.remove(0, at);
    return true;
}

std::vector<ModbusFrame> ModbusFrameReader::takeFrames()
{
    std::vector<ModbusFrame> out;
    out.swap(frames_);
    return out;
}

} // namespace zendrell
