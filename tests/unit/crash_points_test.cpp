// The process killed at each file operation of the three update protocols
// (settings save, index rebuild, area append), just before or just after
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
#include "next_run_check.h"
#include "board_paths.h"
#include "maint/maint_texts.h"
#include "program_rig.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

using platform::FileOp;

enum class Moment { kBefore, kAfter };

// Runs the path in a child that is killed at operation `at`. True when it
// died there; false when the path ended before reaching it.
bool KilledAt(const Script& script, long at, Moment moment) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        WholeProgram p;
        if (moment == Moment::kBefore) {
            p.fs.Faults().shouldFail = [at](long number, FileOp) {
                if (number == at) ::raise(SIGKILL);
                return false;
            };
        } else {
            p.fs.Faults().afterOp = [at](long number, FileOp) {
                if (number == at) ::raise(SIGKILL);
            };
        }
        const RunResult r = p.Run(script);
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

struct CrashPath {
    BoardPath path;
    // Of the reads and writes, only every stride-th is a crash point (all
    // other operations always are): for boards too big to stop everywhere.
    long stride = 1;
};

class CrashPoints : public ::testing::TestWithParam<CrashPath> {
protected:
    BoardDirectory dir;
};

TEST_P(CrashPoints, EveryStopLeavesAWholeBoardTheNextRunCopesWith) {
    const BoardPath& path = GetParam().path;
    const long stride = GetParam().stride;
    const BoardFiles before = WriteBoard(path.shape);

    std::vector<FileOp> ops;
    {
        WholeProgram p;
        p.fs.Faults().shouldFail = [&](long, FileOp op) {
            ops.push_back(op);
            return false;
        };
        ASSERT_TRUE(p.Run(path.script).returned);
    }
    const BoardFiles after = BoardFiles::Read();
    before.Restore();
    const RunResult baseline = WholeProgram().Run(path.script);
    before.Restore();
    long startUpOps = 0;
    {
        WholeProgram p;
        ASSERT_TRUE(p.Run({}).returned);
        startUpOps = p.fs.Faults().operations;
    }

    long points = 0, leftovers = 0;
    for (long at = startUpOps + 1; at <= static_cast<long>(ops.size()) + 1; ++at) {
        const FileOp op = at <= static_cast<long>(ops.size()) ? ops[static_cast<std::size_t>(at - 1)] : FileOp::kLock;
        const bool bulk = op == FileOp::kRead || op == FileOp::kWrite;
        if (bulk && (at - startUpOps) % stride != 0) continue;
        for (const Moment moment : {Moment::kBefore, Moment::kAfter}) {
            SCOPED_TRACE(path.name + ": killed " + (moment == Moment::kBefore ? "before" : "after") +
                         " operation " + std::to_string(at));
            before.Restore();
            if (!KilledAt(path.script, at, moment)) continue;
            ++points;
            const BoardFiles now = BoardFiles::Read();
            const DamageReport damage = CheckBoard(before, after, now, path.update);
            EXPECT_TRUE(damage.Whole()) << damage.Text();
            if (now["AREAS.$$$"] || now["AREAFORG.$$$"]) ++leftovers;

            ExpectNextRunUndisturbed(path.script, before, now, after, baseline);
            if (::testing::Test::HasFailure()) return;
        }
    }
    std::printf("[ crashes  ] %s: %ld crash points (%ld operations from %ld), %ld left a temporary file\n",
                path.name.c_str(), points, static_cast<long>(ops.size()) - startUpOps, startUpOps + 1, leftovers);
}

std::vector<CrashPath> CrashPaths() {
    std::vector<CrashPath> paths;
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name != "start-up") paths.push_back({p, 1});
    // Enough definitions for several batches of records and their entries.
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name == "area creation") {
            CrashPath big{p, 97};
            big.path.name = "area creation in batches";
            big.path.shape.definitions = 6000;
            big.path.shape.groups = 1;
            paths.push_back(big);
        }
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Protocols, CrashPoints, ::testing::ValuesIn(CrashPaths()),
                         [](const ::testing::TestParamInfo<CrashPath>& param) {
                             std::string n;
                             for (char c : param.param.path.name)
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
}  // namespace af::testing
