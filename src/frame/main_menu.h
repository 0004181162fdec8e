// The main menu: six one-character fields of the line editor, acted on by
// the exit code each leaves.
#pragma once

#include "frame/program.h"

namespace af::frame {

// Runs until the operator presses Esc.
void MainMenu(Program& program);

}  // namespace af::frame
