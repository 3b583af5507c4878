#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace zendrell::fuzz {

// The fuzzer's bytes as the text a user could have typed or a file held.
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Stops the fuzzer with a report naming what went wrong: a broken promise of
// the code under test counts as a crash.
[[noreturn]] void fail(const char* what, const QString& detail);

} // namespace zendrell::fuzz
