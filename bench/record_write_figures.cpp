/*
 * Times one `set` command against a bare rewrite of the same field, on a board built in a scratch
 * directory. SetFigures runs the two in turn, each in a forked child through TimedChild, so both
 * pay for starting a process and both work on the same files. The medians go to the report as a
 * figure and its limit.
 */
#include "record_write_figures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "bench_dir.h"
#include "full_board.h"

namespace af::bench {
namespace {

// Runs `work` in a child process in `dir`, its output thrown away; the time
// from the fork to its end. A child that fails ends the benchmark.
double TimedChild(const std::string& dir, const std::function<int()>& work) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) Die("fork failed");
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull < 0 || dup2(devnull, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
        // _exit leaves out the parent's exit handlers and its copied stdio buffers, which would
        // otherwise be written a second time.
        _exit(work());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = MillisecondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("a timed run failed");
    return ms;
}

std::vector<std::uint8_t> ReadAll(const char* name) {
    std::vector<std::uint8_t> bytes;
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return bytes;
    struct stat st {};
    fstat(fd, &st);
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return bytes;
}

// The least work of the change: both files read, Max msgs set in every
// record a position names, the records written where they stand in one
// pass and flushed once.
int LeastWork(std::uint16_t maxMsgs) {
    const std::vector<std::uint8_t> index = ReadAll("AREAS.IDX");
    std::vector<std::uint8_t> records = ReadAll("AREAS.DAT");
    const std::size_t count = records.size() / area::kAreaRecordSize;
    // Indexed by record number from 1, so slot 0 stays unused; positions that share a record mark
    // it once.
    std::vector<bool> named(count + 1, false);
    for (std::size_t k = 0; k + 1 < index.size(); k += 2) {
        const std::size_t record = index[k] | std::size_t{index[k + 1]} << 8;
        if (record >= 1 && record <= count) named[record] = true;
    }
    std::size_t first = count + 1, last = 0;
    for (std::size_t r = 1; r <= count; ++r) {
        if (!named[r]) continue;
        std::uint8_t* at = records.data() + (r - 1) * area::kAreaRecordSize + area::offset::kMaxMsgs;
        // Low byte first: 1002 is 0x03EA and is stored as EA 03.
        at[0] = static_cast<std::uint8_t>(maxMsgs);
        at[1] = static_cast<std::uint8_t>(maxMsgs >> 8);
        first = std::min(first, r);
        last = r;
    }
    // `last` still 0 means that no position names a record; the child then fails and the benchmark
    // ends.
    if (last == 0) return 1;
    const int fd = open("AREAS.DAT", O_RDWR);
    if (fd < 0) return 1;
    // One span from the first to the last named record. With first 3 and last 5 it runs from two
    // record sizes to five, and unnamed records inside it go back unchanged.
    const std::size_t from = (first - 1) * area::kAreaRecordSize, to = last * area::kAreaRecordSize;
    // A short write counts as a failure, and the flush is part of the time measured.
    const bool ok = pwrite(fd, records.data() + from, to - from, static_cast<off_t>(from)) ==
                        static_cast<ssize_t>(to - from) &&
                    fsync(fd) == 0;
    close(fd);
    return ok ? 0 : 1;
}

int RunProgram(const ProgramPaths& paths, std::uint16_t maxMsgs) {
    std::string areaforge = paths.areaforge, set = "set", positions = "1-" + std::to_string(kFullBoardPositions),
                field = "Max msgs=" + std::to_string(maxMsgs);
    char* argv[] = {areaforge.data(), set.data(), positions.data(), field.data(), nullptr};
    // Returns only on failure; 127 then becomes the child's exit status and stops the benchmark.
    execv(argv[0], argv);
    return 127;
}

}  // namespace

void SetFigures(Report& report, const ProgramPaths& paths, int rounds) {
    ScratchDir dir;
    MakeFullBoard(paths.makeboard, dir.Path());
    const std::string n = std::to_string(kFullBoardPositions);
    report.Note("set: Max msgs on every area of " + n + " positions (makeboard), in place with its journal");
    std::vector<double> program, least;
    // Each run gives a value the records do not hold yet, so each writes them all.
    std::uint16_t value = 1000;
    // The first round sets 1001 through the program and 1002 directly.
    for (int i = 0; i < rounds; ++i) {
        ++value;
        program.push_back(TimedChild(dir.Path(), [&] { return RunProgram(paths, value); }));
        ++value;
        least.push_back(TimedChild(dir.Path(), [&] { return LeastWork(value); }));
    }
    report.Add({"areaforge set of one field on " + n + " areas", Median(program), "ms",
                "the same records written in place and flushed once, a process too", Median(least), 4.0});
}

}  // namespace af::bench
