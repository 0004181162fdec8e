// Texts with places for numbers and names: each '#' of a stored text is
// filled, in order, with what the caller gives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace af::maint {

inline std::string Number(std::uint64_t n) { return std::to_string(n); }

// The text with each '#' replaced by the next of `values`.
inline std::string Fill(const std::string& text, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (const char c : text) {
        if (c == '#' && value != values.end()) out += *value++;
        else out += c;
    }
    return out;
}

}  // namespace af::maint
