// AreaForge's benchmarks: each figure beside the limit the machine sets for
// it, measured in the same run. Usage: areaforge_bench [--rounds N] [--program PATH] [--show-bytes] [--term TERM] [--only files|terminal|commands|profile-creation]
#include <cstdlib>
#include <cstring>
#include <string>

#include "area_editor_figures.h"
#include "area_list_figures.h"
#include "command_figures.h"
#include "file_figures.h"
#include "record_write_figures.h"
#include "terminal_figures.h"
#include "report.h"

int main(int argc, char** argv) {
    int rounds = 5;
    std::string only;
    bool showBytes = false;
    af::bench::ProgramPaths paths{AREAFORGE_BINARY, MAKEBOARD_BINARY};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--show-bytes") == 0) showBytes = true;
        else if (std::strcmp(argv[i], "--term") == 0 && i + 1 < argc) paths.term = argv[++i];
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) paths.areaforge = argv[++i];
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--program PATH] [--show-bytes] [--term TERM] [--only files|terminal|commands|profile-creation]\n", argv[0]);
            return 2;
        }
    }
    if (only == "profile-creation") {
        af::bench::ProfileCreation(rounds);
        return 0;
    }
    af::bench::Report report;
    // First, while this process is small: a child's peak memory from wait4
    // includes what it was at the fork.
    if (only.empty() || only == "terminal") {
        af::bench::TerminalFigures(report, paths, rounds, showBytes);
        af::bench::AreaListFigures(report, paths, rounds, showBytes);
        af::bench::AreaEditorFigures(report, paths, rounds, showBytes);
    }
    if (only.empty() || only == "files") {
        af::bench::CreationFigures(report, rounds);
        af::bench::RebuildFigures(report, rounds);
    }
    if (only.empty() || only == "files" || only == "commands") af::bench::CommandFigures(report, paths, rounds);
    if (only.empty() || only == "files" || only == "commands") af::bench::SetFigures(report, paths, rounds);
    report.Finish();
    return 0;
}
