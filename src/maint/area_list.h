// The area list: a full-screen view of the board's numbering, one line per
// position of the AreaIndex with the area the AreaFile holds for it, and
// the marks of what an index dialog's F10 would change. F2 opens it from
// the main menu and from both dialogs; Esc gives the screen back as it was.
#pragma once

#include "files/file_conventions.h"
#include "maint/area_board.h"
#include "screen/toolkit.h"

namespace af::maint {

// Starts at the change's position (at position 1 without one). Creates no
// file: a missing AreaIndex or AreaFile shows as an empty one.
void AreaList(screen::Toolkit& tk, files::FileConventions& files, const PendingChange& change = {});

}  // namespace af::maint
