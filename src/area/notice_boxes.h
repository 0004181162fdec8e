// The interactive program's way of telling what an operation on the board
// said: each notice in a message box, after a beep where it has one.
#pragma once

#include "files/outcome.h"
#include "screen/toolkit.h"

namespace af::area {

void ShowNotice(screen::Toolkit& tk, const files::Notice& notice);
void ShowNotices(screen::Toolkit& tk, const files::Outcome& outcome);

}  // namespace af::area
