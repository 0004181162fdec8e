// AreaForge's benchmarks: each figure beside the limit the machine sets for
// it, measured in the same run. Usage: areaforge_bench [--rounds N] [--only files|terminal|profile-creation]
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_figures.h"
#include "report.h"

int main(int argc, char** argv) {
    int rounds = 5;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--only files|terminal|profile-creation]\n", argv[0]);
            return 2;
        }
    }
    if (only == "profile-creation") {
        af::bench::ProfileCreation(rounds);
        return 0;
    }
    af::bench::Report report;
    if (only.empty() || only == "files") {
        af::bench::CreationFigures(report, rounds);
        af::bench::RebuildFigures(report, rounds);
    }
    report.Finish();
    return 0;
}
