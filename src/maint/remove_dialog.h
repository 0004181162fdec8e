// The dialog that removes positions from the board's area numbering: a
// count N and a first position P, each limited by the other and by the
// entry count E; F10 removes the entries P to P + N - 1. Several removals per
// visit; Esc closes it, and so does a removal that empties the AreaIndex.
#pragma once

#include <string_view>

#include "files/file_conventions.h"
#include "screen/key_codes.h"
#include "screen/toolkit.h"

namespace af::maint {

// Refuses an empty AreaIndex with a box. Leaves lastKey at kExitEnter once
// its window has been open; the screen under the window is given back.
void RemoveDialog(screen::Toolkit& tk, files::FileConventions& files, screen::ExitCode& lastKey,
                  std::string_view workAreaTitle);

}  // namespace af::maint
