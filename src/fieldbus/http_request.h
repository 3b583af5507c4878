#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace zendrell {

// One HTTP/1.x request as the web monitor takes it: the method, the path and
// query, the headers it needs, and a small body.
struct HttpRequest {
    QByteArray method;
    QByteArray path;  // "/events"
    QByteArray query; // after '?', undecoded
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
};

// Reads a request from a connection's bytes as they come, within bounds: a
// head (request line and headers) of at most MaxHeadBytes, a body of at most
// MaxBodyBytes (only with Content-Length: no chunked bodies). Anything else is
// refused whole, so that what a client can make the server hold stays small.
class HttpRequestReader {
public:
    static constexpr int MaxHeadBytes = 8 * 1024;
    static constexpr int MaxBodyBytes = 4 * 1024;

    enum class Status { NeedMore, Ready, Bad, TooLarge };

    // Takes more bytes; Ready once a whole request is in (take() it).
    Status feed(const QByteArray& bytes);
    HttpRequest take();
    Status status() const { return status_; }
    // Why a request was refused, for the 400 answer.
    const QByteArray& problem() const { return problem_; }

private:
    Status parseHead(qsizetype headEnd);

    QByteArray buffer_;
    Status status_ = Status::NeedMore;
    bool headDone_ = false;
    qsizetype bodyLength_ = 0;
    HttpRequest request_;
    QByteArray problem_;
};

} // namespace zendrell
