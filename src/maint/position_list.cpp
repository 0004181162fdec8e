#include "maint/position_list.h"

#include <algorithm>

namespace af::maint {
namespace {

// Past the last position of any index: numbers above it are all alike.
constexpr std::uint32_t kBeyond = 65536;

// A number of at least 1, capped past any index; none for anything else.
std::optional<std::uint32_t> PositionNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), kBeyond);
    }
    if (value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> ParsePositionList(std::string_view text) {
    std::vector<std::uint32_t> positions;
    for (std::size_t at = 0;;) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const std::optional<std::uint32_t> first = PositionNumber(item.substr(0, dash));
        const std::optional<std::uint32_t> last =
            dash == std::string_view::npos ? first : PositionNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        // Beyond any index one position stands for them all: the caller
        // refuses it as past the end.
        for (std::uint32_t p = *first; p <= std::min(*last, kBeyond); ++p) positions.push_back(p);
        if (comma == text.size()) break;
        at = comma + 1;
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

}  // namespace af::maint
