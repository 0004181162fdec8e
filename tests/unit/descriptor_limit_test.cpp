// A limit of open files reached in the middle of any file-touching path:
// from one operation on, every operation that needs a descriptor fails with
// EMFILE, as the kernel fails it. Whatever the program then tells, it tells
// as that cause, never as another one (a name taken, a file missing) that a
// failed probe was mistaken for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board_directory.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "faulty_file_system.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

// The operations that take a descriptor of their own.
bool TakesDescriptor(FileOp op) {
    return op == FileOp::kOpen || op == FileOp::kCreate || op == FileOp::kList || op == FileOp::kLockDirectory ||
           op == FileOp::kFlushDirectory;
}

// `noLinks`: the file system cannot make a second name of a file (FAT, some
// network shares), so second names are flushed copies, which need
// descriptors of their own.
struct PathProgram : WholeProgram {
    PathProgram(const BoardPath& path, bool noLinks) {
        faults.denies = [fixed = path.fixedNames, noLinks](const FileOperation& o) {
            if (fixed) return RefusedWhereNamesAreFixed(o);
            return noLinks && o.op == FileOp::kLink ? EPERM : 0;
        };
    }
};

long OperationsOf(const BoardPath& path, bool noLinks, const Script& script) {
    PathProgram p(path, noLinks);
    p.faults.logging = true;
    p.Run(script);
    return static_cast<long>(p.faults.log.size());
}

class DescriptorLimit : public ::testing::TestWithParam<BoardPath> {
protected:
    BoardDirectory dir;
};

TEST_P(DescriptorLimit, EveryFailureIsToldAsTheLimit) {
    const BoardPath& path = GetParam();
    const BoardFiles before = WriteBoard(path.shape);
    for (const bool noLinks : {false, true}) {
    before.Restore();
    const long ops = OperationsOf(path, noLinks, path.script);
    before.Restore();
    const long startUpOps = path.name == "start-up" ? 0 : OperationsOf(path, noLinks, {});
    const std::string limit = std::strerror(EMFILE);
    long told = 0;
    for (long at = startUpOps + 1; at <= ops; ++at) {
        SCOPED_TRACE(path.name + (noLinks ? ", without links" : "") + ": the limit reached at operation " +
                     std::to_string(at));
        before.Restore();
        PathProgram p(path, noLinks);
        p.faults.fault = {EMFILE, false};
        p.faults.shouldFail = [&](const FileOperation& o) {
            if (o.number == at) p.keys.dropScriptAt = IsTroubleBox;
            return o.number >= at && TakesDescriptor(o.op);
        };
        const RunResult r = p.Run(path.script);
        ASSERT_TRUE(r.returned) << r.escaped;
        for (const files::FailureCause& cause : p.program.files.Causes().All()) {
            if (cause.error == 0) continue;
            ++told;
            EXPECT_EQ(cause.error, EMFILE) << cause.message << ": " << std::strerror(cause.error);
        }
        // A command tells its failures on standard error, with the reason.
        for (const std::string& line : r.Boxes()) {
            for (const int other : {EEXIST, ENOENT, EACCES, EIO})
                EXPECT_EQ(line.find(std::strerror(other)), std::string::npos) << line;
            if (line.find(limit) != std::string::npos) ++told;
        }
        if (::testing::Test::HasFailure()) return;
    }
    std::printf("[ limit    ] %s%s: reached at %ld operations in turn, told %ld times\n", path.name.c_str(),
                noLinks ? ", without links" : "", ops - startUpOps, told);
    }
}

std::vector<BoardPath> LimitPaths() {
    std::vector<BoardPath> paths = FileTouchingPaths();
    const std::vector<BoardPath> inPlace = InPlacePaths();
    paths.insert(paths.end(), inPlace.begin(), inPlace.end());
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, DescriptorLimit, ::testing::ValuesIn(LimitPaths()),
                         [](const ::testing::TestParamInfo<BoardPath>& param) { return TestNameOf(param.param.name); });

}  // namespace
}  // namespace af::testing
