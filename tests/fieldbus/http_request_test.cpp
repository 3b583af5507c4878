// The web monitor's request reader: whole requests, in any pieces, within bounds.
#include "fieldbus/http_request.h"

#include <gtest/gtest.h>

using namespace zendrell;
using Status = HttpRequestReader::Status;

TEST(HttpRequestReader, TakesARequestInAnyPieces)
{
    const QByteArray request = "POST /write?x=1 HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer abc\r\n"
                               "Content-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"point\":9}";
    // The request is 127 bytes long, so pieces of 7 cut through header names and, as 18 * 7 is
    // 126, leave the closing brace of the body to come alone. A size of 1000 gives it all in one
    // feed.
    for (int piece : {1, 7, 1000}) {
        HttpRequestReader reader;
        Status status = Status::NeedMore;
        for (qsizetype at = 0; at < request.size(); at += piece) {
            // Tested before each feed, so a reader that calls the request ready before its last
            // byte fails here.
            ASSERT_EQ(status, Status::NeedMore) << piece;
            status = reader.feed(request.mid(at, piece));
        }
        ASSERT_EQ(status, Status::Ready) << piece;
        const HttpRequest r = reader.take();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/write");
        EXPECT_EQ(r.query, "x=1");
        EXPECT_EQ(r.authorization, "Bearer abc");
        EXPECT_EQ(r.contentType, "application/json");
        EXPECT_EQ(r.body, "{\"point\":9}");
    }
}

TEST(HttpRequestReader, RefusesWhatIsNoRequestOrTooLarge)
{
    // A limit holds as soon as it is passed: a declared length of 5000 is refused before any of
    // the body comes, and 9000 bytes of header are refused whether or not the blank line that ends
    // the headers has arrived.
    const struct {
        QByteArray bytes;
        Status status;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", Status::Ready},
        {"GET /events HTTP/1.0\r\nX: y\r\n\r\n", Status::Ready},
        {"GET / HTTP/1.1\r\nHost: a\r\n", Status::NeedMore},
        {"GET / HTTP/2\r\n\r\n", Status::Bad},
        {"GET relative HTTP/1.1\r\n\r\n", Status::Bad},
        {"G\x01T / HTTP/1.1\r\n\r\n", Status::Bad},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", Status::Bad},
        {"POST /write HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Status::Bad},
        {"POST /write HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", Status::Bad},
        {"POST /write HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Status::Bad},
        {"POST /write HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", Status::TooLarge},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a'), Status::TooLarge},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n", Status::TooLarge},
    };
    for (const auto& c : cases) {
        // A refusal sticks to its reader, so each case needs a new one.
        HttpRequestReader reader;
        // The failure message takes the first 60 bytes only, as two of the inputs are over 9000
        // bytes long.
        EXPECT_EQ(reader.feed(c.bytes), c.status) << c.bytes.left(60).toStdString();
        // Once refused, more bytes change nothing.
        if (c.status == Status::Bad || c.status == Status::TooLarge) {
            EXPECT_EQ(reader.feed("\r\n\r\n"), c.status);
        }
    }
}
