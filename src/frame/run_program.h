// The program from start-up to the closing screen.
#pragma once

#include <string>

#include "frame/program.h"

namespace af::frame {

// Start-up, main menu, shutdown. A fatal error or a request to end ends it
// through the closing screen as well; it always returns normally (the exit
// code is 0). Returns what is left to tell once the screen is handed back:
// what an operation stopped by a request to end had done, else nothing.
std::string RunProgram(Program& program);

}  // namespace af::frame
