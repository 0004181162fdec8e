// The source configuration's start-up reader: checks the file's version,
// reads the 26 group names and works out where the area definitions begin.
#pragma once

#include "frame/program.h"

namespace af::frame {

// Fills sourceConfigPath, sourceAreaOffset and groupNames. Every failure ends
// the run through FatalError; the file is closed when it returns.
void ReadSourceConfig(Program& program);

}  // namespace af::frame
