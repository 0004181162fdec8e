// The bottom row's fixed places and the widest message, laid out for the
// 80 x 25 screen: the texts that go there are checked against these when
// they are compiled.
#pragma once

#include <cstddef>
#include <cstdint>

namespace af::screen {

// The prompt line: columns 0 to 78 of the bottom row; the status message
// ends before kStatusEnd; the activity cell is the last column.
inline constexpr std::uint8_t kPromptRow = 24;
inline constexpr std::uint8_t kPromptWidth = 79;
inline constexpr std::uint8_t kStatusEnd = 78;
inline constexpr std::uint8_t kActivityCol = 79;
inline constexpr std::uint8_t kActivityRow = kPromptRow;

// A message box shows at most this many characters: the widest box and its
// shadow end in the last column.
inline constexpr std::size_t kMessageTextMax = 69;

}  // namespace af::screen
