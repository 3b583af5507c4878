/*
 * Checks how files become text: line breaks are split and unified, bytes are decoded, and files
 * are refused by kind or size. The tests go from the plain string functions up to readTextFile and
 * then readCodeFile, which also turns the line breaks into CR LF and has a size limit of its own.
 * The files live in temporary folders, with sparse files in place of large ones and an endless
 * device for a source that never reports its end.
 */
#include "engine/program_code.h"
#include "files/code_file.h"
#include "files/line_breaks.h"
#include "files/text_file.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;

namespace {

// Returns the path of the written file. The QFile closes, and so flushes, when it goes out of
// scope, so the caller can open the finished file by its path. Opening with WriteOnly empties an
// existing file, which lets a loop use one name again.
QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A file of the given size without writing its bytes.
QString sparseFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = writeBytes(dir, name, {});
    // Growing an empty file leaves a hole that reads as zeros, so even the 8 GiB case below takes
    // hardly any disk space where the file system supports holes.
    EXPECT_TRUE(QFile::resize(path, size));
    return path;
}

// A device that never runs dry, as /dev/zero or a file that keeps growing.
class EndlessDevice final : public QIODevice {
public:
    // Bytes handed to QIODevice so far, including what it reads ahead into its buffer, so the test
    // can see how far a read went.
    qint64 delivered = 0;

protected:
    // Fills the whole request each time and never reports an end or an error, so a reader without
    // a bound would not return.
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::fill(data, data + maxSize, 'z');
        delivered += maxSize;
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // A sequential device has no total size to check beforehand, so the reader has to count what
    // it gets.
    bool isSequential() const override { return true; }
};

} // namespace

TEST(LineBreaks, EachKindOfBreakCountsOnce)
{
    struct Case {
        const char* text;
        QStringList pieces;
    };
    // A text with n breaks has n + 1 pieces, empty ones included: the last case has two breaks and
    // three pieces, and the empty text has one empty piece.
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
        {"out 1\rout 2\r", {"out 1", "out 2", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitLines(QString::fromUtf8(c.text)), c.pieces) << c.text;
        // Joining the same pieces ties both functions to one idea of a line break: "a\r\r\nb" has
        // to become "a\r\n\r\nb".
        EXPECT_EQ(withCrLf(QString::fromUtf8(c.text)), c.pieces.join(QStringLiteral("\r\n"))) << c.text;
    }
}

TEST(TextFile, DecodesUtf8OrElseWindows1252)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // The byte 0x80 cannot start a UTF-8 character, so that text falls back to Windows-1252, where
    // it is the euro sign. 0x81 has no character there and becomes U+0081 instead of a replacement
    // mark.
    const Case cases[] = {
        {"plain", QStringLiteral("plain")},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"\xef\xbb\xbfinput 1 out 2", QStringLiteral("input 1 out 2")}, // byte order mark dropped
        {"\xe9t\xe9 \x80", QStringLiteral("\u00e9t\u00e9 \u20ac")},
        {"\x93" "quoted\x94 \x81", QStringLiteral("\u201cquoted\u201d \u0081")},
        // One invalid byte makes the whole file Windows-1252.
        {"\xc3\xa9 \xe9", QStringLiteral("\u00c3\u00a9 \u00e9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(TextFile, Windows1252TableAgreesWithTheSystemCodec)
{
    QStringDecoder system("Windows-1252");
    // The codec is optional in Qt, so its absence skips the comparison and does not count as a
    // failure.
    if (!system.isValid())
        GTEST_SKIP() << "Qt built without a Windows-1252 codec";
    // All 256 byte values in order, so that a mismatch at any place of the table shows.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(fromWindows1252(all), system.decode(all));
}

TEST(TextFile, RefusesWhatIsNoFileOrTooLargeBeforeReading)
{
    QTemporaryDir dir;
    const QString abs = QDir(dir.path()).absolutePath();
    struct Case {
        QString path;
        qint64 limit;
        ReadFailure failure;
        QString error;
    };
    // The sizes sit right at the limit: 101 bytes are refused and 100 are read. The file of 2^33
    // bytes would look empty if its size were cut to 32 bits, since the lower 32 bits are all
    // zero, and would then pass.
    const Case cases[] = {
        {dir.filePath("none.txt"), 100, ReadFailure::CannotOpen,
         QStringLiteral("Cannot open file \"%1/none.txt\". No such file or directory").arg(abs)},
        {dir.path(), 100, ReadFailure::NotRegularFile,
         QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(abs)},
        {QStringLiteral("/dev/zero"), 100, ReadFailure::NotRegularFile,
         QStringLiteral("Cannot open file \"/dev/zero\". Not a regular file")},
        {sparseFile(dir, "big.txt", 101), 100, ReadFailure::TooLarge,
         QStringLiteral("Cannot open file \"%1/big.txt\". The file is too large (at most 100 bytes)").arg(abs)},
        {sparseFile(dir, "huge.txt", qint64(1) << 33), 100, ReadFailure::TooLarge,
         QStringLiteral("Cannot open file \"%1/huge.txt\". The file is too large (at most 100 bytes)").arg(abs)},
        {writeBytes(dir, "fits.txt", QByteArray(100, 'a')), 100, ReadFailure::None, QString()},
    };
    for (const Case& c : cases) {
        const TextFileRead r = readTextFile(c.path, c.limit);
        EXPECT_EQ(r.failure, c.failure) << c.path.toStdString();
        EXPECT_EQ(r.error, c.error);
        // An empty error text in the table stands for success, so ok() and the message have to
        // agree in each case.
        EXPECT_EQ(r.ok(), c.error.isEmpty());
    }
    EXPECT_EQ(readTextFile(dir.filePath("fits.txt"), 100).text, QString(100, u'a'));
}

TEST(TextFile, MessagesNameTheFullPath)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const TextFileRead r = readTextFile(QStringLiteral("rel.cde"), 100);
    // The current folder belongs to the whole process, so it is put back before the checks and
    // before the temporary folder is removed.
    QDir::setCurrent(saved);
    EXPECT_EQ(r.error, QStringLiteral("Cannot open file \"%1/rel.cde\". No such file or directory")
                           .arg(QDir(dir.path()).absolutePath()));
}

TEST(TextFile, ABoundedReadStopsOnePastTheLimit)
{
    EndlessDevice endless;
    ASSERT_TRUE(endless.open(QIODevice::ReadOnly));
    const BoundedRead r = readBounded(endless, 200000);
    // One byte past the limit is enough to tell a longer source from one of exactly 200000 bytes,
    // which the second half of the test still accepts. The bytes of a source that is too large are
    // dropped, not returned in part.
    EXPECT_TRUE(r.tooLarge);
    EXPECT_TRUE(r.bytes.isEmpty());
    EXPECT_LE(endless.delivered, 200001 + 16384); // no more than Qt's own read buffer beyond the limit

    QTemporaryDir dir;
    QFile exact(writeBytes(dir, "exact.bin", QByteArray(200000, 'e')));
    ASSERT_TRUE(exact.open(QIODevice::ReadOnly));
    const BoundedRead whole = readBounded(exact, 200000);
    EXPECT_FALSE(whole.tooLarge);
    EXPECT_EQ(whole.bytes, QByteArray(200000, 'e'));
}

TEST(CodeFile, TakesEveryLineBreakAndHoldsCrLf)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QString text;
        int lines;
    };
    // The literal with the quotation marks is split after \x93 because the c of "comment" is a hex
    // digit and would be taken into the escape.
    const Case cases[] = {
        {"out 1\rout 2\r", QStringLiteral("out 1\r\nout 2\r\n"), 2},
        {"out 1\nout 2", QStringLiteral("out 1\r\nout 2"), 2},
        {"out 1\r\n\r\nout 2\n\r", QStringLiteral("out 1\r\n\r\nout 2\r\n\r\n"), 4},
        {"; \x93" "comment\x94\r\nout 1", QStringLiteral("; \u201ccomment\u201d\r\nout 1"), 2},
        {"", QString(), 0},
    };
    for (const Case& c : cases) {
        const TextFileRead r = readCodeFile(writeBytes(dir, "c.cde", c.bytes));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.text, c.text) << c.bytes.toHex().constData();
        // A break at the end closes the last line and opens no new one: "out 1\rout 2\r" counts 2
        // lines here, where splitLines gives 3 pieces. An empty file has no lines at all.
        EXPECT_EQ(codeLines(r.text).size(), c.lines) << c.bytes.toHex().constData();
    }
}

TEST(CodeFile, RefusesAFileThatCannotBeCode)
{
    QTemporaryDir dir;
    const QString big = sparseFile(dir, "big.cde", MaxCodeFileBytes + 1);
    const TextFileRead r = readCodeFile(big);
    EXPECT_EQ(r.failure, ReadFailure::TooLarge);
    // The limit is spelled out, so this text has to follow when the reported limit changes.
    EXPECT_EQ(r.error, QStringLiteral("Cannot open file \"%1\". The file is too large for a code file (at most 6553600 bytes)")
                           .arg(QDir(dir.path()).absoluteFilePath("big.cde")));
    EXPECT_EQ(readCodeFile(QStringLiteral("/dev/zero")).error,
              QStringLiteral("Cannot open file \"/dev/zero\". Not a regular file"));
    // A file of exactly the limit is still read, although it holds nothing but zero bytes.
    EXPECT_TRUE(readCodeFile(sparseFile(dir, "full.cde", MaxCodeFileBytes)).ok());
}
