/*
 * Builds and recognizes temporary file names; both functions rest on the same digit count and
 * upper-case alphabet, so a change to one must be made in the other.
 */
#include "board/temporary_names.h"

namespace af::board {
namespace {

constexpr std::size_t kDrawDigits = 8;

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string TemporaryName(std::string_view stem, std::uint32_t draw) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name(stem);
    name += '.';
    // Lowest four bits first, so the digits read backwards: a draw of 0x12C9A3F0 gives "0F3A9C21".
    for (std::size_t i = 0; i < kDrawDigits; ++i, draw >>= 4) name += kHex[draw & 0xF];
    return name;
}

bool IsTemporaryName(std::string_view name) {
    // Shorter than 13 characters cannot match, and the subtractions below would wrap.
    if (name.size() < kTemporaryMark.size() + 1 + kDrawDigits) return false;
    const std::string_view digits = name.substr(name.size() - kDrawDigits);
    for (const char c : digits)
        if (!IsUpperHexDigit(c)) return false;
    const std::string_view stem = name.substr(0, name.size() - kDrawDigits - 1);
    return name[stem.size()] == '.' && stem.size() >= kTemporaryMark.size() &&
           stem.substr(stem.size() - kTemporaryMark.size()) == kTemporaryMark;
}

}  // namespace af::board
