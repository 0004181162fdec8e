// The frame that stays on the screen while the program runs, the closing
// screen, and the work area between the two rules.
#pragma once

#include "screen/toolkit.h"

namespace af::frame {

void PaintFrame(screen::Toolkit& tk);
void ClearWorkArea(screen::Toolkit& tk);
// Paints the closing screen and leaves the cursor visible below it.
void Shutdown(screen::Toolkit& tk);

}  // namespace af::frame
