// A set of character codes: the characters that may be typed into a field.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

namespace af::screen {

class CharSet {
public:
    constexpr CharSet() = default;
    static CharSet Range(std::uint8_t first, std::uint8_t last) {
        CharSet s;
        for (int c = first; c <= last; ++c) s.bits_.set(static_cast<std::size_t>(c));
        return s;
    }
    static CharSet Of(std::string_view chars) {
        CharSet s;
        for (char c : chars) s.bits_.set(static_cast<std::uint8_t>(c));
        return s;
    }
    bool Contains(std::uint8_t c) const { return bits_.test(c); }

    // The sets the program's fields use.
    static CharSet Digits() { return Range('0', '9'); }
    // Only the carriage return, which the editor never types: a read-only field.
    static CharSet NothingTypeable() { return Of("\r"); }

private:
    std::bitset<256> bits_;
};

}  // namespace af::screen
