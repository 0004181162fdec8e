// The process killed at each file operation of the update protocols
// (settings save, index rebuild, area append, undo), just before or just after
// it: a child runs the whole program and dies there; what it leaves on disk
// must be whole, and the next run must cope with it, leftover temporary
// files included.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "board_directory.h"
#include "board_invariants.h"
#include "board_rig.h"
#include "next_run_check.h"
#include "board_paths.h"
#include "faulty_file_system.h"
#include "maint/maint_texts.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

enum class Moment { kBefore, kAfter };

// Runs the path in a child that is killed at operation `at`. True when it
// died there; false when the path ended before reaching it.
// A whole program on the board of the path.
struct PathProgram : WholeProgram {
    explicit PathProgram(const BoardPath& path) {
        if (path.fixedNames) faults.denies = RefusedWhereNamesAreFixed;
    }
};

bool KilledAt(const BoardPath& path, long at, Moment moment) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        PathProgram p(path);
        if (moment == Moment::kBefore) {
            p.faults.shouldFail = [at](const FileOperation& o) {
                if (o.number == at) ::raise(SIGKILL);
                return false;
            };
        } else {
            p.faults.afterOp = [at](const FileOperation& o) {
                if (o.number == at) ::raise(SIGKILL);
            };
        }
        const RunResult r = p.Run(path.script);
        ::_exit(r.returned ? 0 : 3);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's run went wrong";
    return false;
}

class CrashPoints : public ::testing::TestWithParam<BoardPath> {
protected:
    BoardDirectory dir;
};

TEST_P(CrashPoints, EveryStopLeavesAWholeBoardTheNextRunCopesWith) {
    const BoardPath& path = GetParam();
    const BoardFiles before = WriteBoard(path.shape);

    std::vector<FileOp> ops;
    {
        PathProgram p(path);
        p.faults.logging = true;
        ASSERT_TRUE(p.Run(path.script).returned);
        for (const FileOperation& o : p.faults.log) ops.push_back(o.op);
    }
    const BoardFiles after = BoardFiles::Read();
    before.Restore();
    const RunResult baseline = PathProgram(path).Run(path.script);
    before.Restore();
    long startUpOps = 0;
    if (path.script.command.empty()) {  // a command has no start-up of the screen's
        PathProgram p(path);
        ASSERT_TRUE(p.Run({}).returned);
        startUpOps = p.faults.operations;
    }

    long points = 0, leftovers = 0;
    for (long at = startUpOps + 1; at <= static_cast<long>(ops.size()) + 1; ++at) {
        const std::string what = at <= static_cast<long>(ops.size()) ? OpName(ops[static_cast<std::size_t>(at - 1)])
                                                                     : "past the last";
        for (const Moment moment : {Moment::kBefore, Moment::kAfter}) {
            SCOPED_TRACE(path.name + ": killed " + (moment == Moment::kBefore ? "before" : "after") +
                         " operation " + std::to_string(at) + " (" + what + ")");
            before.Restore();
            if (!KilledAt(path, at, moment)) continue;
            ++points;
            const BoardFiles now = BoardFiles::Read();
            const DamageReport damage = CheckBoard(before, after, now, path.update, {false, path.fixedNames});
            EXPECT_TRUE(damage.Whole()) << damage.Text();
            if (now.HasTemporaries()) ++leftovers;

            ExpectNextRunUndisturbed(path.script, before, now, after, baseline);
            if (::testing::Test::HasFailure()) return;
        }
    }
    std::printf("[ crashes  ] %s: %ld crash points (%ld operations from %ld), %ld left a temporary file\n",
                path.name.c_str(), points, static_cast<long>(ops.size()) - startUpOps, startUpOps + 1, leftovers);
}

std::vector<BoardPath> CrashPaths() {
    std::vector<BoardPath> paths;
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name != "start-up") paths.push_back(p);
    // Enough definitions for many pieces of records and their entries.
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name == "area creation") {
            BoardPath big = p;
            big.name = "area creation in batches";
            big.shape.definitions = 6000;
            big.shape.groups = 1;
            paths.push_back(big);
        }
    // Where the board's directory takes no new file, the files written where they stand.
    const std::vector<BoardPath> inPlace = InPlacePaths();
    paths.insert(paths.end(), inPlace.begin(), inPlace.end());
    const std::vector<BoardPath> undo = UndoPaths();
    paths.insert(paths.end(), undo.begin(), undo.end());
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Protocols, CrashPoints, ::testing::ValuesIn(CrashPaths()),
                         [](const ::testing::TestParamInfo<BoardPath>& param) { return TestNameOf(param.param.name); });

}  // namespace
}  // namespace af::testing
