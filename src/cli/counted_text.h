// A count and its noun as the commands say it: "1 area made", "2 areas made".
#pragma once

#include <cstdint>
#include <string>

namespace af::cli {

inline std::string Counted(std::uint64_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace af::cli
