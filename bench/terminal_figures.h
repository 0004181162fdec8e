// The figures of the terminal: bytes sent for small updates beside the
// least that paints the changed cells, start-up time and peak memory.
#pragma once

#include <string>

#include "report.h"

namespace af::bench {

struct ProgramPaths {
    std::string areaforge;
    std::string makeboard;
    std::string term = "xterm-256color";  // the terminal type the program is told
};

// `showBytes` adds what was sent at each step, escaped.
void TerminalFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes);

}  // namespace af::bench
