/*
 * Carries bytes both ways between the broker's connection and a socket pair whose other end sits
 * under the library's descriptor number. Notifiers on the event loop drive it: broker to library
 * through fromBroker() and toLibrary(), library to broker through fromLibrary() and toBroker().
 * Each direction has one buffer that is refilled once it is empty; while bytes wait in it, its
 * source is not watched for reading and its destination is watched for writing. A failure on the
 * broker's side ends in fail(), which stops the notifiers and reports later.
 */
#include "mqtt_broker_relay.h"

#include "base/errno_text.h"

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zendrell {

namespace {

// The descriptor has no room or no data just now, or a signal cut the call short. The bytes stay
// buffered and a notifier calls again.
bool retryLater(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

} // namespace

std::unique_ptr<BrokerRelay> BrokerRelay::insert(int librarySocket, QObject* context,
                                                 std::function<void(const QString&)> failed)
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return nullptr;
    // Duplicated first, because dup3 closes whatever the library's number stood for; without a
    // second descriptor that would end the broker's connection.
    const int broker = ::fcntl(librarySocket, F_DUPFD_CLOEXEC, 0);
    // The library's descriptor number becomes the pair's end; the broker's
    // connection lives on in `broker`.
    if (broker < 0 || ::dup3(pair[0], librarySocket, O_CLOEXEC) < 0) {
        // close() may change errno, and the caller may want the reason for the null result.
        const int error = errno;
        if (broker >= 0)
            ::close(broker);
        ::close(pair[0]);
        ::close(pair[1]);
        errno = error;
        return nullptr;
    }
    ::close(pair[0]);
    // What may wait for the library: one chunk.
    const int size = ChunkBytes;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);

    // The constructor is private, so make_unique cannot reach it. From here on the relay owns both
    // descriptors, and its destructor closes them.
    std::unique_ptr<BrokerRelay> relay(new BrokerRelay);
    relay->broker_ = broker;
    relay->library_ = pair[1];
    relay->context_ = context;
    relay->failed_ = std::move(failed);
    relay->toLibraryBuffer_ = std::make_unique<char[]>(ChunkBytes);
    relay->toBrokerBuffer_ = std::make_unique<char[]>(ChunkBytes);
    BrokerRelay* self = relay.get();
    relay->brokerReadable_ = std::make_unique<QSocketNotifier>(broker, QSocketNotifier::Read);
    QObject::connect(relay->brokerReadable_.get(), &QSocketNotifier::activated, context, [self] { self->fromBroker(); });
    // Writable once the connection is made (or has failed).
    relay->brokerWritable_ = std::make_unique<QSocketNotifier>(broker, QSocketNotifier::Write);
    QObject::connect(relay->brokerWritable_.get(), &QSocketNotifier::activated, context, [self] { self->toBroker(); });
    relay->libraryReadable_ = std::make_unique<QSocketNotifier>(pair[1], QSocketNotifier::Read);
    QObject::connect(relay->libraryReadable_.get(), &QSocketNotifier::activated, context,
                     [self] { self->fromLibrary(); });
    relay->libraryWritable_ = std::make_unique<QSocketNotifier>(pair[1], QSocketNotifier::Write);
    // An idle socket pair can nearly always be written, so this notifier would fire on every pass
    // with nothing to send. toLibrary() turns it on when bytes are left over.
    relay->libraryWritable_->setEnabled(false);
    QObject::connect(relay->libraryWritable_.get(), &QSocketNotifier::activated, context,
                     [self] { self->toLibrary(); });
    return relay;
}

BrokerRelay::~BrokerRelay()
{
    // The library's last words (offline, a disconnect) go as far as the
    // broker takes them without waiting.
    if (connected_ && !failing_) {
        // First the buffer is emptied, then the next chunk is read. With 40000 bytes waiting that
        // is at most 16384, 16384 and 7232. The first send that is not taken, or a read that
        // brings nothing, ends it, so closing does not wait for the broker.
        for (;;) {
            while (toBrokerStart_ < toBrokerEnd_) {
                const ssize_t n = ::send(broker_, toBrokerBuffer_.get() + toBrokerStart_,
                                         static_cast<size_t>(toBrokerEnd_ - toBrokerStart_), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                toBrokerStart_ += static_cast<int>(n);
            }
            if (toBrokerStart_ < toBrokerEnd_)
                break;
            const ssize_t n = ::read(library_, toBrokerBuffer_.get(), ChunkBytes);
            if (n <= 0)
                break;
            toBrokerStart_ = 0;
            toBrokerEnd_ = static_cast<int>(n);
        }
    }
    for (auto* notifier : {&brokerReadable_, &brokerWritable_, &libraryReadable_, &libraryWritable_}) {
        (*notifier)->setEnabled(false);
        // Deleted later, since the relay may be destroyed while a handler of one of them is still
        // running. They are disabled before the descriptors close, so a reused number is not
        // watched.
        notifier->release()->deleteLater();
    }
    ::close(broker_);
    ::close(library_);
}

void BrokerRelay::fromBroker()
{
    // The rest of the last chunk goes first; a read now would overwrite it.
    if (toLibraryStart_ < toLibraryEnd_)
        return toLibrary();
    const ssize_t n = ::read(broker_, toLibraryBuffer_.get(), ChunkBytes);
    if (n == 0) {
        // The broker closed: the library reads the end too.
        brokerReadable_->setEnabled(false);
        ::shutdown(library_, SHUT_WR);
        return;
    }
    if (n < 0) {
        if (!retryLater(errno))
            fail(errnoText(errno));
        return;
    }
    toLibraryStart_ = 0;
    toLibraryEnd_ = static_cast<int>(n);
    toLibrary();
}

void BrokerRelay::toLibrary()
{
    while (toLibraryStart_ < toLibraryEnd_) {
        const ssize_t n = ::send(library_, toLibraryBuffer_.get() + toLibraryStart_,
                                 static_cast<size_t>(toLibraryEnd_ - toLibraryStart_), MSG_NOSIGNAL);
        if (n < 0) {
            if (retryLater(errno))
                break;
            // The library closed its end: it has left the connection.
            toLibraryStart_ = toLibraryEnd_;
            break;
        }
        toLibraryStart_ += static_cast<int>(n);
        delivered_ += static_cast<std::uint64_t>(n);
    }
    // If the pair takes 10000 of 16384 bytes, 6384 wait: the broker is not read until they are
    // gone, and the kernel's flow control then slows its sending.
    const bool waiting = toLibraryStart_ < toLibraryEnd_;
    libraryWritable_->setEnabled(waiting);
    brokerReadable_->setEnabled(!waiting && !failing_);
}

bool BrokerRelay::fromLibrary()
{
    // Leftover bytes keep their place in the stream. False ends forward()'s loop; toBroker() has
    // set the notifiers that carry on.
    if (toBrokerStart_ < toBrokerEnd_) {
        toBroker();
        return false;
    }
    const ssize_t n = ::read(library_, toBrokerBuffer_.get(), ChunkBytes);
    if (n == 0) {
        libraryReadable_->setEnabled(false);
        if (connected_)
            ::shutdown(broker_, SHUT_WR);
        return false;
    }
    // Usually the pair is simply empty, which is how forward()'s loop normally ends.
    if (n < 0)
        return false;
    toBrokerStart_ = 0;
    toBrokerEnd_ = static_cast<int>(n);
    toBroker();
    return toBrokerStart_ >= toBrokerEnd_;
}

void BrokerRelay::forward()
{
    // After the library writes 20000 bytes, one chunk of 16384 and one of 3616 go out, and the
    // third read finds nothing. Before the connection is made nothing is moved here.
    while (connected_ && !failing_ && fromLibrary()) {
    }
}

void BrokerRelay::toBroker()
{
    if (!connected_) {
        // A connect that ran in the background leaves its result in SO_ERROR, so it is asked for
        // once before the first send.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(broker_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error != 0)
            return fail(errnoText(error));
        // Writable without an error: the connection is made.
        connected_ = true;
    }
    while (toBrokerStart_ < toBrokerEnd_) {
        const ssize_t n = ::send(broker_, toBrokerBuffer_.get() + toBrokerStart_,
                                 static_cast<size_t>(toBrokerEnd_ - toBrokerStart_), MSG_NOSIGNAL);
        if (n < 0) {
            if (retryLater(errno))
                break;
            return fail(errnoText(errno));
        }
        toBrokerStart_ += static_cast<int>(n);
    }
    // The write notifier goes off with the last byte; a socket with room would otherwise wake the
    // loop on every pass.
    const bool waiting = toBrokerStart_ < toBrokerEnd_;
    brokerWritable_->setEnabled(waiting);
    libraryReadable_->setEnabled(!waiting && !failing_);
}

void BrokerRelay::fail(const QString& reason)
{
    if (failing_)
        return;
    // Also keeps toLibrary() and toBroker() from turning the read notifiers on again, and makes
    // the destructor skip its last sends.
    failing_ = true;
    for (auto* notifier : {&brokerReadable_, &brokerWritable_, &libraryReadable_, &libraryWritable_})
        (*notifier)->setEnabled(false);
    // Told from the event loop, where the relay may be destroyed; a relay
    // gone by then tells nothing.
    QMetaObject::invokeMethod(
        context_,
        [failed = failed_, reason, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired())
                failed(reason);
        },
        Qt::QueuedConnection);
}

} // namespace zendrell
