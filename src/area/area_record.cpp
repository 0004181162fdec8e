/*
 * Converts the record's length-prefixed strings and paired X/O flag bytes to and from text.
 */
#include "area/area_record.h"

#include <algorithm>

namespace af::area {

std::string AreaRecord::String(std::size_t at, std::size_t capacity) const {
    // A stored length above the capacity is cut: 200 in the 40-character name reads 40, not the
    // fields behind it.
    const std::size_t length = std::min<std::size_t>(bytes_[at], capacity);
    return std::string(reinterpret_cast<const char*>(bytes_.data() + at + 1), length);
}

void AreaRecord::SetString(std::size_t at, std::size_t capacity, std::string_view text) {
    text = text.substr(0, capacity);
    bytes_[at] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The letter is not range-checked; kWrite with letter 2 gives 64 + 2 = 66.
std::size_t AreaRecord::FlagsXOffset(Access a, int letter) {
    switch (a) {
    case Access::kRead: return offset::kReadFlagsX + letter;
    case Access::kWrite: return offset::kWriteFlagsX + letter;
    case Access::kSysop: break;
    }
    return offset::kSysopFlagsX + letter;
}

std::string FlagsToText(std::uint8_t x, std::uint8_t o) {
    std::string text(8, '-');
    for (int n = 0; n < 8; ++n) {
        // X wins where both bits are set: x = 5, o = 6 gives "XOX-----", which TextToFlags turns
        // into o = 2.
        if (x & (1u << n)) text[n] = 'X';
        else if (o & (1u << n)) text[n] = 'O';
    }
    return text;
}

void TextToFlags(std::string_view text, std::uint8_t& x, std::uint8_t& o) {
    // Cleared first, so flags past a short text's end are off.
    x = 0;
    o = 0;
    for (std::size_t n = 0; n < 8 && n < text.size(); ++n) {
        if (text[n] == 'X') x = static_cast<std::uint8_t>(x | (1u << n));
        else if (text[n] == 'O') o = static_cast<std::uint8_t>(o | (1u << n));
    }
}

}  // namespace af::area
