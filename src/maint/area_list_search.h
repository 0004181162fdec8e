// Finding lines of the area list: the next line a search text matches, the
// next flagged line, the next empty position. Each looks at every position
// at most once, from the line after the current one on, round to the top
// and back to the current line itself, which comes last.
#pragma once

#include <cstdint>
#include <string_view>

#include "maint/area_board.h"

namespace af::maint {

// The line has a flag: its record is past the end of the AreaFile, another
// position names the same record, or another area has the same JAMbase.
bool Flagged(const AreaLine& line);

// Whether the search text matches the line: its area's name or JAMbase
// holds it, either case the same (as DOS compares names), or the text is a
// number and the area's group. An empty text matches nothing.
bool Matches(const AreaLine& line, std::string_view text);

// The next position after `from` whose line matches, is flagged or is
// empty; 0 when there is none.
std::uint32_t NextMatch(const AreaBoard& board, std::uint32_t from, std::string_view text);
std::uint32_t NextFlagged(const AreaBoard& board, std::uint32_t from);
std::uint32_t NextEmpty(const AreaBoard& board, std::uint32_t from);

// How many of the positions the removal takes hold an area.
std::uint32_t AreasRemoved(const AreaBoard& board, const PendingChange& change);

}  // namespace af::maint
