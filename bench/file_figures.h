// The figures of the file work: area creation and the index rebuild, each
// against plain I/O that moves the same bytes with the same flushes to disk.
#pragma once

#include "report.h"

namespace af::bench {

void CreationFigures(Report& report, int rounds);
void RebuildFigures(Report& report, int rounds);
// The program's side of the large creation alone, for a profiler.
void ProfileCreation(int rounds);

}  // namespace af::bench
