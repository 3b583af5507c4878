/*
 * Builds small wave files byte by byte and checks the length that waveDuration reads from them.
 * The helpers nest: fmt makes a format body, chunk puts an id and a size before a body, and riff
 * wraps the chunks in the outer header. A table row is written to a temporary file and read back,
 * where nullopt means that no length can be told, unlike the 0 ms of an empty data chunk. The last
 * test runs toneWave's output through the same reader.
 */
#include "platform/sound/sound_wave.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdint>

namespace zendrell {
namespace {

using namespace std::chrono_literals;

QByteArray le32(std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// The declared size is given apart from the body so that it can lie; no padding is added.
QByteArray chunk(const char* id, const QByteArray& body, std::uint32_t declared)
{
    return QByteArray(id, 4) + le32(declared) + body;
}

// An odd body gets a zero byte that the size leaves out: 5 bytes are declared as 5 but take up 6
// after the 8-byte chunk header.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray c = chunk(id, body, static_cast<std::uint32_t>(body.size()));
    if (body.size() % 2)
        c.append('\0');
    return c;
}

// fmt body: PCM, the given channels, rate and bits.
QByteArray fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    QByteArray body(16, '\0');
    // Bytes per sample frame: 2 channels of 16 bits give 4, so 44100 Hz makes 176400 bytes a
    // second and 17640 bytes last 100 ms.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    qToLittleEndian<std::uint16_t>(1, body.data());
    qToLittleEndian<std::uint16_t>(channels, body.data() + 2);
    qToLittleEndian<std::uint32_t>(rate, body.data() + 4);
    qToLittleEndian<std::uint32_t>(rate * align, body.data() + 8);
    qToLittleEndian<std::uint16_t>(align, body.data() + 12);
    qToLittleEndian<std::uint16_t>(bits, body.data() + 14);
    return body;
}

// The outer size counts the 4 bytes of "WAVE" and the chunks, but not "RIFF" or the size field
// itself.
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

struct WaveCase {
    const char* name;
    QByteArray bytes;
    std::optional<std::chrono::milliseconds> duration;
};

class WaveDuration : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveDuration, IsReadFromTheHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sound.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    // Closed before the reading, as QFile may still hold the bytes in its buffer.
    file.close();
    EXPECT_EQ(waveDuration(path), GetParam().duration);
}

// 8000 Hz mono 16-bit: 16000 bytes a second, 16 bytes a millisecond.
const QByteArray Fmt8k = chunk("fmt ", fmt(1, 8000, 16));

// At 16 bytes a millisecond, 17 bytes are just over 1 ms and round up to 2. A data chunk is of no
// use before the format is known, and a rate of 0 gives nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveDuration,
    testing::Values(
        WaveCase{"Plain", riff(Fmt8k + chunk("data", QByteArray(16000, '\0'))), 1000ms},
        WaveCase{"StereoFortyFourKilohertz", riff(chunk("fmt ", fmt(2, 44100, 16)) + chunk("data", QByteArray(17640, '\0'))),
                 100ms},
        WaveCase{"PartMillisecondRoundsUp", riff(Fmt8k + chunk("data", QByteArray(17, '\0'))), 2ms},
        WaveCase{"OtherChunksAreSkippedWithTheirPadding",
                 riff(chunk("LIST", QByteArray(5, 'x')) + Fmt8k + chunk("fact", le32(8)) + chunk("data", QByteArray(160, '\0'))),
                 10ms},
        WaveCase{"ALengthBeyondTheFileCountsOnlyTheBytesHeld",
                 riff(Fmt8k + chunk("data", QByteArray(1600, '\0'), 0xFFFFFFFFu)), 100ms},
        WaveCase{"EmptyData", riff(Fmt8k + chunk("data", QByteArray())), 0ms},
        WaveCase{"EmptyFile", QByteArray(), std::nullopt},
        WaveCase{"Text", QByteArray("input 1 out 91\r\n"), std::nullopt},
        WaveCase{"RiffButNotWave", "RIFF" + le32(4) + "AVI " + Fmt8k, std::nullopt},
        WaveCase{"DataBeforeFormat", riff(chunk("data", QByteArray(16, '\0')) + Fmt8k), std::nullopt},
        WaveCase{"NoDataChunk", riff(Fmt8k), std::nullopt},
        WaveCase{"ShortFormat", riff(chunk("fmt ", QByteArray(8, '\1')) + chunk("data", QByteArray(16, '\0'))), std::nullopt},
        WaveCase{"ZeroRate", riff(chunk("fmt ", fmt(1, 0, 16)) + chunk("data", QByteArray(16, '\0'))), std::nullopt},
        WaveCase{"ChunkRunningPastTheEnd", riff(chunk("LIST", QByteArray(4, 'x'), 0x7FFFFFF0u)), std::nullopt}),
    [](const testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

// The second path exists but is a folder, which has no length either.
TEST(WaveDurationFile, AMissingFileHasNone)
{
    QTemporaryDir dir;
    EXPECT_EQ(waveDuration(dir.filePath(QStringLiteral("gone.wav"))), std::nullopt);
    EXPECT_EQ(waveDuration(dir.path()), std::nullopt);
}

TEST(ToneWave, IsAWaveOfTheAskedLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray wave = toneWave(440, 50ms, 22050);
    file.write(wave);
    file.close();
    // 22050 Hz for 50 ms is 1102.5 samples, cut to 1102 of 2 bytes each after a 44-byte header.
    // They last 49.98 ms, which waveDuration rounds up to 50.
    EXPECT_EQ(wave.size(), 44 + 2 * 1102);
    EXPECT_EQ(waveDuration(path), 50ms);
    // Not silent, and it fades in from zero.
    EXPECT_EQ(qFromLittleEndian<std::int16_t>(wave.constData() + 44), 0);
    std::int16_t loudest = 0;
    for (qsizetype i = 44; i + 1 < wave.size(); i += 2)
        loudest = std::max(loudest, qFromLittleEndian<std::int16_t>(wave.constData() + i));
    EXPECT_GT(loudest, 8000);
}

} // namespace
} // namespace zendrell
