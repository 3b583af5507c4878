#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace zendrell {

// Stands between libmosquitto and the broker's connection, so that the
// library can read no more at a time than the relay hands it. libmosquitto
// reads a packet for as long as bytes keep coming, whatever its size: from a
// broker that sends fast, one call could take a whole 256 MiB packet into
// memory. The relay moves at most a small chunk per pass of the event loop
// through a socket pair; the library's descriptor number stays the same (the
// pair's end takes it over), so TLS and everything else go on unchanged.
// Bytes wait in two small buffers at most: one side that does not read holds
// the other back.
class BrokerRelay {
public:
    // Bytes moved per pass, and what the socket pair holds.
    static constexpr int ChunkBytes = 16 * 1024;

    // Takes over `librarySocket`, libmosquitto's socket to the broker (its
    // connection may still be on its way). `failed` is called, later on the
    // event loop, with the reason the connection to the broker failed. Null
    // where it cannot (no descriptor left).
    static std::unique_ptr<BrokerRelay> insert(int librarySocket, QObject* context,
                                               std::function<void(const QString& reason)> failed);
    // What the library has written goes to the broker as far as it takes it
    // now; then both ends are closed.
    ~BrokerRelay();
    BrokerRelay(const BrokerRelay&) = delete;
    BrokerRelay& operator=(const BrokerRelay&) = delete;

    // Bytes handed to the library so far.
    std::uint64_t delivered() const { return delivered_; }
    // What the library has just written goes to the broker now, not at the
    // event loop's next pass (which comes only every half millisecond
    // during a scan).
    void forward();

private:
    BrokerRelay() = default;
    void fromBroker();
    void toLibrary();
    // True when a chunk went whole and more may follow.
    bool fromLibrary();
    void toBroker();
    void fail(const QString& reason);

    int broker_ = -1;
    int library_ = -1;
    QObject* context_ = nullptr;
    std::function<void(const QString&)> failed_;
    bool connected_ = false;
    bool failing_ = false;
    std::uint64_t delivered_ = 0;
    std::unique_ptr<char[]> toLibraryBuffer_;
    int toLibraryStart_ = 0;
    int toLibraryEnd_ = 0;
    std::unique_ptr<char[]> toBrokerBuffer_;
    int toBrokerStart_ = 0;
    int toBrokerEnd_ = 0;
    std::unique_ptr<QSocketNotifier> brokerReadable_;
    std::unique_ptr<QSocketNotifier> brokerWritable_;
    std::unique_ptr<QSocketNotifier> libraryReadable_;
    std::unique_ptr<QSocketNotifier> libraryWritable_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zendrell
