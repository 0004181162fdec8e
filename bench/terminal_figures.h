// The figures of the terminal: bytes sent for small updates beside the
// least that paints the changed cells, start-up time and peak memory.
#pragma once

#include <functional>
#include <string>

#include "pty_session.h"
#include "report.h"

namespace af::bench {

struct ProgramPaths {
    std::string areaforge;
    std::string makeboard;
    std::string term = "xterm-256color";  // the terminal type the program is told
};

// `showBytes` adds what was sent at each step, escaped.
void TerminalFigures(Report& report, const ProgramPaths& paths, int rounds, bool showBytes);

// One key's step: what was sent, and the least bytes that paint the cells
// it changed.
struct Step {
    std::string raw;
    std::size_t bytes = 0;
    std::size_t bound = 0;
    int changed = 0;
};

// Sends one key and measures what the program sends back.
Step Measure(PtySession& s, const std::function<void()>& key);
// The step as a figure, the bytes beside their least; with `show` what was sent.
void AddBytes(Report& report, const std::string& name, const Step& step, double goal, bool show);
// The bytes as C escapes, for --show-bytes.
std::string Escaped(const std::string& raw);

}  // namespace af::bench
