// Reads the AreaIndex and the AreaFile for the area list, through the same
// handles, checks and messages as every other maintenance function, but
// without ever creating either file: a missing one is an empty one.
#pragma once

#include <optional>

#include "files/file_conventions.h"
#include "files/outcome.h"
#include "maint/area_board.h"

namespace af::maint {

// The board as read; none, with the refusal that says why, when a file
// exists but cannot be opened or holds more than a 16-bit count can. A
// failed read is fatal, as everywhere.
struct LoadedBoard {
    std::optional<AreaBoard> board;
    files::Outcome refusal;
    bool indexMissing = false;  // the board has no AreaIndex: no positions at all
    // A stopped change of records in place waits to be finished: the records
    // it names may be half written.
    bool recordChangePending = false;
};
LoadedBoard LoadAreaBoard(files::FileConventions& files);

}  // namespace af::maint
