/*
 * Finds how long a wave file plays by walking its RIFF chunks, and builds a complete tone file in
 * memory. The walk must meet the format chunk first, since it gives the bytes per second that turn
 * the data chunk's size into time. Numbers go through Qt's little-endian conversions in both
 * directions, so the byte order of the machine does not matter.
 */
#include "platform/sound/sound_wave.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zendrell {

namespace {

struct ChunkHeader {
    std::array<char, 4> id{};
    std::uint32_t size = 0;
    // The five characters are four letters and the closing zero; only the four are compared, so a
    // short name needs its blank, as in "fmt ".
    bool is(const char (&name)[5]) const { return std::equal(id.begin(), id.end(), name); }
};

template <std::size_t N>
bool readExactly(QFile& file, std::array<char, N>& into)
{
    // A short read at the end of the file counts as a failure, so callers never use a half-filled
    // array.
    return file.read(into.data(), N) == static_cast<qint64>(N);
}

std::optional<ChunkHeader> readChunkHeader(QFile& file)
{
    std::array<char, 8> raw{};
    if (!readExactly(file, raw))
        return std::nullopt;
    ChunkHeader header;
    std::copy_n(raw.begin(), 4, header.id.begin());
    header.size = qFromLittleEndian<std::uint32_t>(raw.data() + 4);
    return header;
}

// Files made by odd tools may hold many small chunks; a garbage file must not
// keep us reading for long.
constexpr int MaxChunks = 1024;

} // namespace

std::optional<std::chrono::milliseconds> waveDuration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::array<char, 12> riff{};
    if (!readExactly(file, riff) || !std::equal(riff.begin(), riff.begin() + 4, "RIFF")
        || !std::equal(riff.begin() + 8, riff.end(), "WAVE"))
        return std::nullopt;

    std::int64_t bytesPerSecond = 0;
    for (int n = 0; n < MaxChunks; ++n) {
        const auto chunk = readChunkHeader(file);
        if (!chunk)
            return std::nullopt;
        const std::int64_t start = file.pos();
        if (chunk->is("fmt ")) {
            std::array<char, 16> fmt{};
            // A longer format chunk is accepted: its first 16 bytes are read and the seek below
            // skips the rest.
            if (chunk->size < fmt.size() || !readExactly(file, fmt))
                return std::nullopt;
            const auto sampleRate = qFromLittleEndian<std::uint32_t>(fmt.data() + 4);
            const auto blockAlign = qFromLittleEndian<std::uint16_t>(fmt.data() + 12);
            // At 22050 samples a second and 2 bytes a block this gives 44100. The product is taken
            // in 64 bits, as two large header values could overflow 32.
            bytesPerSecond = std::int64_t{sampleRate} * blockAlign;
            if (bytesPerSecond == 0)
                return std::nullopt;
        } else if (chunk->is("data")) {
            if (bytesPerSecond == 0)
                return std::nullopt;
            const std::int64_t held = std::max<std::int64_t>(0, file.size() - start);
            // A chunk size beyond the end of the file is cut to what is there. For 44101 bytes at
            // 44100 a second the division below gives 1001 ms, not 1000.
            const std::int64_t bytes = std::min<std::int64_t>(chunk->size, held);
            // Rounded up: a wait must never end before the last sample.
            return std::chrono::milliseconds((bytes * 1000 + bytesPerSecond - 1) / bytesPerSecond);
        }
        // Chunks are padded to an even length.
        const std::int64_t next = start + chunk->size + (chunk->size & 1u);
        // After a chunk of 5 bytes the next header is 6 bytes on. Landing exactly on the end is
        // allowed here; the next header read then fails and ends the search.
        if (next > file.size() || !file.seek(next))
            return std::nullopt;
    }
    return std::nullopt;
}

QByteArray toneWave(int frequencyHz, std::chrono::milliseconds length, int sampleRate)
{
    // Multiplied before dividing, to keep short lengths exact: 100 ms at 22050 gives 2205 samples,
    // so 4410 data bytes.
    const auto samples = static_cast<std::uint32_t>(std::int64_t{sampleRate} * length.count() / 1000);
    const std::uint32_t dataBytes = samples * 2;
    QByteArray wave;
    wave.reserve(static_cast<qsizetype>(44 + dataBytes));
    auto put16 = [&wave](std::uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        wave.append(b, 2);
    };
    auto put32 = [&wave](std::uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        wave.append(b, 4);
    };
    wave.append("RIFF");
    // The RIFF size leaves out its own 8 bytes: "WAVE" is 4, the format chunk 8 + 16 and the data
    // header 8, together 36.
    put32(36 + dataBytes);
    wave.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    wave.append("data");
    put32(dataBytes);

    // A two-hundredth of a second, 110 samples at 22050, but at most half the tone, so the two
    // fades never overlap.
    const std::uint32_t fade = std::min<std::uint32_t>(samples / 2, static_cast<std::uint32_t>(sampleRate / 200));
    for (std::uint32_t i = 0; i < samples; ++i) {
        double gain = 0.5;
        if (fade > 0 && i < fade)
            gain *= double(i) / fade;
        // Cannot wrap below zero, as i is less than samples; the last sample gets gain 0.
        if (fade > 0 && samples - 1 - i < fade)
            gain *= double(samples - 1 - i) / fade;
        const double phase = 2.0 * std::numbers::pi * frequencyHz * i / sampleRate;
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(gain * 32767.0 * std::sin(phase)))));
    }
    return wave;
}

} // namespace zendrell
