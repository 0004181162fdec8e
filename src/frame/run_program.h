// The program from start-up to the closing screen.
#pragma once

#include "frame/program.h"

namespace af::frame {

// Start-up, main menu, shutdown. A fatal error ends it through the closing
// screen as well; it always returns normally (the exit code is 0).
void RunProgram(Program& program);

}  // namespace af::frame
