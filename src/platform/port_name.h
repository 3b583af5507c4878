#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zendrell {

inline constexpr std::uint16_t kLpt1Base = 888;
inline constexpr std::uint16_t kLpt2Base = 632;

// The base address a port name selects, as the controller's port selection
// takes it: "LPT1" is 888, "LPT2" is 632, any other name is a number text whose
// low 16 bits are the address. Nothing for a name that does not convert.
std::optional<std::uint16_t> portBaseFromName(const QString& name);

} // namespace zendrell
