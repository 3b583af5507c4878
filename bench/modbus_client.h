#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zendrell::bench {

// A plain blocking Modbus/TCP client for the benchmarks, meant for a thread
// of its own: one request at a time, each waiting for its whole answer.
class BlockingModbusClient {
public:
    ~BlockingModbusClient()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool connect(std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }

    // Reads the eight input registers; false when the answer is not theirs.
    bool readInputRegisters()
    {
        ++transaction_;
        const std::uint8_t request[] = {static_cast<std::uint8_t>(transaction_ >> 8),
                                        static_cast<std::uint8_t>(transaction_), 0, 0, 0, 6, 1, 0x04, 0, 0, 0, 8};
        if (::send(fd_, request, sizeof request, 0) != static_cast<ssize_t>(sizeof request))
            return false;
        std::uint8_t answer[9 + 16];
        std::size_t got = 0;
        while (got < sizeof answer) {
            const ssize_t n = ::recv(fd_, answer + got, sizeof answer - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return answer[7] == 0x04 && answer[8] == 16;
    }

private:
    int fd_ = -1;
    std::uint16_t transaction_ = 0;
};

} // namespace zendrell::bench
