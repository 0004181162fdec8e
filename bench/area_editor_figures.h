// The figures of opening one area on the form from the area list, on a board
// of 65535 positions: the bytes Enter sends beside the least that paint the
// form, and the time from the list's keys to the form's first frame beside
// reading what the list and the form need.
#pragma once

#include "report.h"
#include "terminal_figures.h"

namespace af::bench {

void AreaEditorFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes);

}  // namespace af::bench
