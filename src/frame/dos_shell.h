// Leaving to a command prompt and coming back where the operator left.
#pragma once

#include "frame/program.h"

namespace af::frame {

void DosShell(Program& program);

}  // namespace af::frame
