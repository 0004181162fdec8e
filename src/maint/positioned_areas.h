// The areas at chosen positions of AREAS.IDX, each with its whole record
// from AREAS.DAT: what the commands that show and set fields work on.
#pragma once

#include <cstdint>
#include <vector>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::maint {

struct PositionedArea {
    std::uint32_t position = 0;
    std::uint16_t record = 0;  // the record it names; 0: the position is empty
    bool pastEnd = false;      // the record is beyond the end of AREAS.DAT
    area::AreaRecord bytes;    // the record, where it is there
    bool HasArea() const { return record != 0 && !pastEnd; }
};

struct PositionedAreas {
    files::Outcome outcome;  // not done: why nothing was read
    std::uint32_t positions = 0;
    std::vector<PositionedArea> areas;
};

// Reads AREAS.IDX and AREAS.DAT; the caller holds the board lock, for
// reading or for a change. `wanted` in ascending order, each once (every
// position when empty). Refused, out of range, when a position wanted is
// past the last one (naming it), and refused when a file is missing, cannot
// be opened or holds more than 65535 units; a failed read is fatal.
PositionedAreas ReadPositionedAreas(files::FileConventions& files, const std::vector<std::uint32_t>& wanted);

}  // namespace af::maint
