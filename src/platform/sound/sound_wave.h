#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace zendrell {

// How long the PCM wave file at `path` plays, read from its RIFF header: the
// data chunk's size (never more than the bytes the file really holds) over
// the bytes per second. Empty when the file cannot be read or is no RIFF
// "WAVE" file with a usable format chunk before its data chunk.
std::optional<std::chrono::milliseconds> waveDuration(const QString& path);

// A complete 16-bit mono PCM wave file holding a sine tone with short fades,
// so that it starts and ends without a click.
QByteArray toneWave(int frequencyHz, std::chrono::milliseconds length, int sampleRate = 22050);

} // namespace zendrell
