// The dialog that inserts empty positions into the board's area numbering:
// a count N (1 to 100) and a position P (1 to E + 1); F10 puts N entries of
// value 0 before the entry P. Several insertions per visit; Esc closes it.
#pragma once

#include <string_view>

#include "files/file_conventions.h"
#include "screen/key_codes.h"
#include "screen/toolkit.h"

namespace af::maint {

// Leaves lastKey at kExitEnter once its window has been open; the screen
// under the window is given back as it was.
void InsertDialog(screen::Toolkit& tk, files::FileConventions& files, screen::ExitCode& lastKey,
                  std::string_view workAreaTitle);

}  // namespace af::maint
