#pragma once

#include <cstdint>

namespace zendrell {

// The base addresses of the two parallel ports a PC names.
inline constexpr std::uint16_t Lpt1Address = 888; // 0x378
inline constexpr std::uint16_t Lpt2Address = 632; // 0x278

} // namespace zendrell
