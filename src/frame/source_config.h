// The source configuration's start-up reader: checks the file's version,
// reads the 26 group names and works out where the area definitions begin.
#pragma once

#include <cstdint>

#include "frame/program.h"

namespace af::frame {

// Fixed positions of the source configuration's header.
namespace source_layout {
inline constexpr std::uint32_t kVersion = 0;
inline constexpr std::uint32_t kTableCount = 6;
inline constexpr std::uint32_t kTableRecordSize = 4638;
inline constexpr std::uint32_t kBlockAreaLength = 4640;
inline constexpr std::uint32_t kBlockArea = 4644;
inline constexpr std::uint16_t kFormatVersion = 6;
inline constexpr std::uint16_t kGroupNamesTag = 12;
inline constexpr std::uint32_t kBlockHeaderSize = 6;
inline constexpr std::size_t kGroupCount = 26;
inline constexpr std::size_t kGroupNameSize = 36;
inline constexpr std::size_t kAreaDefSize = 190;
}  // namespace source_layout

// Fills SourceConfigPath, SourceAreaOffset and GroupNames. Every failure ends
// the run through FatalError; the file is closed when it returns.
void ReadSourceConfig(Program& program);

}  // namespace af::frame
