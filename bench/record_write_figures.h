// The figure of `set` of one field on every area of a board of 65535
// positions, beside the least work of the same change: a process that reads
// both area files, writes the same bytes in place and flushes once.
#pragma once

#include "report.h"
#include "terminal_figures.h"

namespace af::bench {

void SetFigures(Report& report, const ProgramPaths& paths, int rounds);

}  // namespace af::bench
