// What a change of the board's area numbering does, told from the index
// before it and after it: which positions move where, which go and which
// come, which records they name, and which records no position names any
// more. A trial run of the change on a scratch view of the files gives both
// indexes (the one before is its AREAS.BAK), so what is told is what the
// change itself did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "maint/area_board.h"

namespace af::maint {

// One position the change touches.
struct PositionChange {
    std::uint32_t before = 0;        // its number before; 0: a new position
    std::uint32_t after = 0;         // its number after; 0: it goes
    std::uint16_t recordBefore = 0;  // the record it names before (0: empty, or no position)
    std::uint16_t recordAfter = 0;   // and after
};

struct IndexPreview {
    std::uint64_t positionsBefore = 0;
    std::uint64_t positionsAfter = 0;
    // In the order of the positions after the change; those that go where
    // they stood.
    std::vector<PositionChange> changes;
    // The records a position named before and none names after, in order.
    std::vector<std::uint16_t> unnamed;
};

// An insertion or a removal, `change` as the area list marks it: every
// position that moves, goes or comes.
IndexPreview PreviewShift(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& after,
                          const PendingChange& change);
// An undo, or any other rewrite: every position whose record differs (one
// only one of the two indexes has names nothing in the other).
IndexPreview PreviewRewrite(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& after);

// The entries of an index file, AREAS.IDX or AREAS.BAK, as they stand (a
// last odd byte does not count); every failure is fatal and names the file.
std::vector<std::uint16_t> ReadIndexEntries(files::FileConventions& files, const std::string& name);
// The board as `entries` would number it, with AREAS.DAT's areas as they
// stand (none where it is missing); a failure is fatal.
AreaBoard BoardUnder(files::FileConventions& files, std::vector<std::uint16_t> entries);

}  // namespace af::maint
