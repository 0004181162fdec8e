// The figures of the commands for scripts on a board of 65535 positions:
// the time of `list` and `check`, each beside a process that only reads
// both area files whole.
#pragma once

#include "report.h"
#include "terminal_figures.h"

namespace af::bench {

void CommandFigures(Report& report, const ProgramPaths& paths, int rounds);

}  // namespace af::bench
