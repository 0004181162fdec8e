// The frame that stays on the screen while the program runs, the closing
// screen, and the work area between the two rules.
#pragma once

#include "screen/toolkit.h"

namespace af::frame {

void PaintFrame(screen::Toolkit& tk);
void ClearWorkArea(screen::Toolkit& tk);
// Paints the closing screen and leaves the cursor visible below it.
// How the run ended, which decides what the closing screen may say about the board.
enum class RunEnd {
    kNormal,
    kFatalError,
    kStopped,  // asked to end in the middle of work, which is told below the screen
};
void Shutdown(screen::Toolkit& tk, RunEnd end);

}  // namespace af::frame
