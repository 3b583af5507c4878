/*
 * Collects a connection's bytes until one whole HTTP request is in, checking it on the way. feed()
 * buffers the bytes, looks for the blank line that ends the head, lets parseHead() fill the
 * request and the body length, and then waits for that many body bytes. Ready, Bad and TooLarge
 * are final: further bytes are dropped until take() hands over the request and resets the reader.
 */
#include "http_request.h"

namespace zendrell {

namespace {

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        // Bytes from 128 up are refused whether char is signed or not: as negative values they
        // fail the first test, as positive ones the second.
        if (c <= ' ' || c >= 127 || QByteArray("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

} // namespace

HttpRequestReader::Status HttpRequestReader::feed(const QByteArray& bytes)
{
    if (status_ == Status::Bad || status_ == Status::TooLarge || status_ == Status::Ready)
        return status_;
    buffer_ += bytes;
    if (!headDone_) {
        // The whole buffer is searched, so an end mark split between two calls is still found.
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() > MaxHeadBytes) {
                problem_ = "request head too large";
                return status_ = Status::TooLarge;
            }
            return status_;
        }
        // The blank line counts too: a head of 8188 bytes plus 4 just fits in 8192. This test is
        // needed besides the one above because the end may arrive in the same call that exceeds
        // the bound.
        if (end + 4 > MaxHeadBytes) {
            problem_ = "request head too large";
            return status_ = Status::TooLarge;
        }
        // From parseHead(), NeedMore means the head was accepted.
        if (parseHead(end) != Status::NeedMore)
            return status_;
        buffer_.remove(0, end + 4);
        headDone_ = true;
    }
    // Without Content-Length the length stays 0, so the request is ready as soon as its head is.
    // Bytes beyond the body are discarded.
    if (buffer_.size() >= bodyLength_) {
        request_.body = buffer_.left(bodyLength_);
        buffer_.clear();
        status_ = Status::Ready;
    }
    return status_;
}

HttpRequestReader::Status HttpRequestReader::parseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
    const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
    // Splitting at single spaces makes two spaces in a row yield an empty fourth part, which is
    // refused.
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/')
        || (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
        problem_ = "malformed request line";
        return status_ = Status::Bad;
    }
    request_.method = parts[0];
    // "/events?a=1" gives the path "/events" and the query "a=1".
    const qsizetype question = parts[1].indexOf('?');
    request_.path = question < 0 ? parts[1] : parts[1].left(question);
    request_.query = question < 0 ? QByteArray() : parts[1].mid(question + 1);
    bool haveLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // An empty name, a space before the colon and a folded continuation line that starts with
        // a space all fail here.
        if (colon <= 0 || !isToken(line.left(colon))) {
            problem_ = "malformed header";
            return status_ = Status::Bad;
        }
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qlonglong length = value.toLongLong(&ok);
            // A repeated Content-Length is accepted only if it states the same length, so the
            // body's end is never ambiguous.
            if (!ok || length < 0 || (haveLength && length != bodyLength_)) {
                problem_ = "bad Content-Length";
                return status_ = Status::Bad;
            }
            if (length > MaxBodyBytes) {
                problem_ = "request body too large";
                return status_ = Status::TooLarge;
            }
            bodyLength_ = static_cast<qsizetype>(length);
            haveLength = true;
        } else if (name == "transfer-encoding") {
            problem_ = "no chunked bodies";
            return status_ = Status::Bad;
        } else if (name == "authorization") {
            request_.authorization = value;
        } else if (name == "content-type") {
            request_.contentType = value;
        }
    }
    return status_;
}

HttpRequest HttpRequestReader::take()
{
    HttpRequest out = std::move(request_);
    // Bytes after the request (a pipelined one) are ignored: every answer
    // closes its connection.
    *this = HttpRequestReader();
    return out;
}

} // namespace zendrell
