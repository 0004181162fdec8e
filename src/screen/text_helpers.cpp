/*
 * Turns numbers into text and back, and trims, pads and uppercases strings. The functions share no
 * state and need no order of calls. StrToLong answers -1 for text it cannot read, which looks the
 * same as a real -1.
 */
#include "screen/text_helpers.h"

#include <cstdint>

#include "platform/ascii_case.h"

namespace af::screen {

std::string WordToStr(std::uint16_t n) { return std::to_string(n); }

std::int32_t StrToLong(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text, blanks alone or a bare sign hold no number.
    if (i == text.size()) return -1;
    std::int64_t value = 0;
    if (text[i] == '$') {
        ++i;
        if (i == text.size()) return -1;
        std::uint64_t hex = 0;
        int significant = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return -1;
            // Leading zeros do not count towards the eight digits, so $00000000FF is still 255.
            if (hex != 0 || digit != 0) ++significant;
            if (significant > 8) return -1;
            hex = hex * 16 + static_cast<unsigned>(digit);
        }
        // A hexadecimal value is taken as its 32 bits.
        auto bits = static_cast<std::uint32_t>(hex);
        // Negated within 32 bits: -$1 gives 0xFFFFFFFF, which is -1.
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        // One more than the largest positive value passes, as it is valid after a minus; the check
        // below refuses it otherwise. Stopping here also keeps long digit strings from overflowing
        // value.
        if (value > 2147483648LL) return -1;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return -1;
    return static_cast<std::int32_t>(value);
}

void TrimSpaces(std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
}

std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string UpperCase(std::string_view text) { return platform::UpperAscii(text); }

}  // namespace af::screen
