// zendrell-modbus-floor PORT: the least a Modbus/TCP server can cost this
// machine per read. It serves one connection at a time on loopback with a
// blocking recv() and send() per request (no event loop, no poll, no map)
// and answers every request as a read of eight input registers holding 0.
// bench/modbus_cpu.py --floor measures it beside zendrell-run.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zendrell-modbus-floor PORT\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0) {
        std::perror("zendrell-modbus-floor");
        return 1;
    }
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        unsigned char request[260];
        unsigned char answer[25] = {};
        for (;;) {
            const ssize_t got = ::recv(client, request, sizeof request, 0);
            if (got < 12)
                break;
            std::memcpy(answer, request, 4); // transaction and protocol
            answer[5] = 19;                  // length: unit, function, count, 16 bytes
            answer[6] = request[6];
            answer[7] = 4;
            answer[8] = 16;
            if (::send(client, answer, sizeof answer, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof answer))
                break;
        }
        ::close(client);
    }
}
