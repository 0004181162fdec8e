// The figures of the area list on a board of 65535 positions: the bytes it
// sends to open and to move, beside the least that paint the changed cells,
// and the time it takes to open.
#pragma once

#include "report.h"
#include "terminal_figures.h"

namespace af::bench {

void AreaListFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes);

}  // namespace af::bench
