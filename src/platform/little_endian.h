// Little-endian words in byte buffers: the byte order of every binary file
// the program reads and writes.
#pragma once

#include <cstdint>

namespace af::platform {

constexpr std::uint16_t LittleWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint32_t LittleLong(const std::uint8_t* p) {
    return LittleWord(p) | (std::uint32_t{LittleWord(p + 2)} << 16);
}

constexpr void PutLittleWord(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace af::platform
