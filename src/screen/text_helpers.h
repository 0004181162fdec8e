// Small pure helpers that move values between records and input fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace af::screen {

std::string WordToStr(std::uint16_t n);
// The text as a signed 32-bit number (decimal, or hexadecimal after '$'), or -1.
std::int32_t StrToLong(std::string_view text);
void TrimSpaces(std::string& text);
// The text with blanks added up to `width`; a longer text stays as it is.
std::string PadRight(std::string text, std::size_t width);
std::string UpperCase(std::string_view text);

constexpr bool FlagIsSet(std::uint8_t flags, int n) { return (flags >> (n - 1)) & 1; }
constexpr void SetFlag(std::uint8_t& flags, int n) {
    if (n >= 1 && n <= 8) flags = static_cast<std::uint8_t>(flags | (1u << (n - 1)));
}
constexpr void ClearFlag(std::uint8_t& flags, int n) {
    if (n >= 1 && n <= 8) flags = static_cast<std::uint8_t>(flags & ~(1u << (n - 1)));
}
// The `width` bits of `value` that begin at bit start - 1.
constexpr std::uint16_t BitField(int start, int width, std::uint16_t value) {
    const auto shifted = static_cast<std::uint16_t>(value << (17 - start - width));
    return static_cast<std::uint16_t>(shifted >> (16 - width));
}

}  // namespace af::screen
