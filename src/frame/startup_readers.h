// The files read once at start-up: both configurations and the settings.
#pragma once

#include "frame/program.h"

namespace af::frame {

void ReadStartupFiles(Program& program);

}  // namespace af::frame
