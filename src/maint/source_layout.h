// Fixed positions of the source configuration's header, where the start-up
// reader finds the group names and where area creation checks that the
// layout has not changed since.
#pragma once

#include <cstddef>
#include <cstdint>

namespace af::maint::source_layout {

inline constexpr std::uint32_t kVersion = 0;
inline constexpr std::uint32_t kTableCount = 6;
inline constexpr std::uint32_t kTableRecordSize = 4638;
inline constexpr std::uint32_t kBlockAreaLength = 4640;
inline constexpr std::uint32_t kBlockArea = 4644;  // the header ends here
inline constexpr std::uint16_t kFormatVersion = 6;
inline constexpr std::uint16_t kGroupNamesTag = 12;
inline constexpr std::uint32_t kBlockHeaderSize = 6;
inline constexpr std::size_t kGroupCount = 26;
inline constexpr std::size_t kGroupNameSize = 36;

}  // namespace af::maint::source_layout
