// Lists of positions as a sysop types them for a command: numbers and
// ranges separated by commas, "1-20,25".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace af::maint {

// The positions of a list, each once, in ascending order; none when the
// text is no such list: an empty item, a range whose end is below its
// start, anything but digits, '-' and ','. A position is at least 1; one
// beyond any index (65535) stays beyond it rather than wrapping.
std::optional<std::vector<std::uint32_t>> ParsePositionList(std::string_view text);

}  // namespace af::maint
