// Reads the AreaIndex and the AreaFile for the area list, through the same
// handles, checks and messages as every other maintenance function, but
// without ever creating either file: a missing one is an empty one.
#pragma once

#include <optional>

#include "files/file_conventions.h"
#include "maint/area_board.h"

namespace af::maint {

// Nothing, after a beep and a box that says why, when a file exists but
// cannot be opened or holds more than a 16-bit count can. A failed read is
// fatal, as everywhere.
std::optional<AreaBoard> LoadAreaBoard(files::FileConventions& files);

}  // namespace af::maint
