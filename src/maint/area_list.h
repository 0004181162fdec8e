// The area list: a full-screen view of the board's numbering, one line per
// position of the AreaIndex with the area the AreaFile holds for it, and
// the marks of what an index dialog's F10 would change. F2 opens it from
// the main menu and from both dialogs; Esc gives the screen back as it was.
// It is a workbench too: it finds lines (a search text, the next flagged
// line, the next empty position), opens an area's record on the form from
// the main menu, and gives a dialog the position chosen in it.
#pragma once

#include <cstdint>

#include "files/file_conventions.h"
#include "maint/area_board.h"
#include "screen/toolkit.h"

namespace af::maint {

// How the list was left, for the dialog that opened it.
struct ListChoice {
    enum class Kind {
        kLeft,      // Esc: nothing chosen
        kPosition,  // Enter: the position of the line chosen, to be the dialog's P
        kChange,    // F10: the dialog's F10, with its count and position as marked
    };
    Kind kind = Kind::kLeft;
    std::uint32_t position = 0;
};

// Starts at the change's position (at position 1 without one). Creates no
// file: a missing AreaIndex or AreaFile shows as an empty one. Opened
// without a change (from the main menu), Enter on an area opens it on the
// form and F10 does nothing; with one, Enter and F10 end the list.
ListChoice AreaList(screen::Toolkit& tk, files::FileConventions& files, const PendingChange& change = {});

}  // namespace af::maint
