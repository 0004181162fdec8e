#include "command_figures.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_dir.h"
#include "full_board.h"

namespace af::bench {
namespace {

// Runs the program in `dir` with its output thrown away; the time it took
// from fork to its end.
double TimedRun(const std::vector<std::string>& argv, const std::string& dir) {
    std::vector<char*> pointers;
    std::vector<std::string> args = argv;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) Die("fork failed");
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull < 0 || dup2(devnull, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = MillisecondsSince(start);
    // check exits with 1 for a board that is not whole, which is no failure here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) Die("the run failed: " + argv.front());
    return ms;
}

}  // namespace

void CommandFigures(Report& report, const ProgramPaths& paths, int rounds) {
    ScratchDir dir;
    MakeFullBoard(paths.makeboard, dir.Path());
    const std::string n = std::to_string(kFullBoardPositions);
    report.Note("commands: a board of " + n + " positions and records (makeboard), output to /dev/null");
    // The limit: what reading both files costs a process that does nothing with them.
    const std::vector<std::string> cat = {"/bin/cat", "AREAS.IDX", "AREAS.DAT"};
    for (const char* command : {"list", "check"}) {
        std::vector<double> program, read;
        // A run takes milliseconds: ten times the rounds, for steadier medians.
        for (int i = 0; i < 10 * rounds; ++i) {
            program.push_back(TimedRun({paths.areaforge, command}, dir.Path()));
            read.push_back(TimedRun(cat, dir.Path()));
        }
        const std::string name = std::string("areaforge ") + command + " of " + n + " positions";
        report.Add({name, Median(program), "ms", "cat of AREAS.IDX and AREAS.DAT, a process too", Median(read), 5.0});
    }
}

}  // namespace af::bench
