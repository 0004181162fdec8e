// Texts with places for numbers and names: each '#' of a stored text is
// filled, in order, with what the caller gives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace af::maint {

inline std::string Number(std::uint64_t n) { return std::to_string(n); }

// The text with each '#' replaced by the next of `values`.
inline std::string Fill(std::string_view text, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (const char c : text) {
        if (c == '#' && value != values.end()) out += *value++;
        else out += c;
    }
    return out;
}

// The text with its first two '#' replaced by the two numbers.
inline std::string WithNumbers(std::string_view text, std::uint64_t first, std::uint64_t second = 0) {
    return Fill(text, {Number(first), Number(second)});
}

}  // namespace af::maint
