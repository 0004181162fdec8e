// Each failure a run meets is kept with the path its operation worked on and
// the system's reason, for standard error once the screen is closed.
#include "files/failure_causes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "board_paths.h"
#include "test_locales.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

TEST(FailureCauses, LinesNameThePathAndTheReasonAndCarryNoControls) {
    // Lines in a UTF-8 locale; other character sets are the locale text's tests.
    const ScopedCharset utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Active());
    const struct {
        files::FailureCause cause;
        std::string directory;
        std::string line;
    } cases[] = {
        {{"Cannot write AREAS.IDX", "AREAS.IDX", ENOSPC}, "/bbs",
         "areaforge: Cannot write AREAS.IDX: /bbs/AREAS.IDX: No space left on device\n"},
        {{"Cannot open SOURCE.CFG", "/etc/bbs/SOURCE.CFG", EACCES}, "/bbs",
         "areaforge: Cannot open SOURCE.CFG: /etc/bbs/SOURCE.CFG: Permission denied\n"},
        {{"AREAFORGE_SOURCE is not set", "", 0}, "/bbs", "areaforge: AREAFORGE_SOURCE is not set\n"},
        // A directory whose flush failed is named as itself, not as its ".".
        {{"Cannot write AREAS.IDX", ".", EIO}, "/bbs", "areaforge: Cannot write AREAS.IDX: /bbs: Input/output error\n"},
        {{"Cannot write AREAS.IDX", "/srv/./bbs/.", EIO}, "/", "areaforge: Cannot write AREAS.IDX: /srv/./bbs: Input/output error\n"},
        {{"Cannot open AREAS.DAT", "AREAS.DAT", EACCES, "a link of user nobody"}, "/bbs",
         "areaforge: Cannot open AREAS.DAT: /bbs/AREAS.DAT: a link of user nobody\n"},
        {{"Cannot open SOURCE.CFG", "d\x1b]0;x\x07/SOURCE.CFG", ENOENT}, "/",
         "areaforge: Cannot open SOURCE.CFG: /d\\x1B]0;x\\x07/SOURCE.CFG: No such file or directory\n"},
        // Whole UTF-8 stays; a lone high byte and a C1 control in UTF-8 form do not.
        {{"Cannot open SOURCE.CFG", "M\xc3\xbcnchen/\xe4/\xc2\x9b/SOURCE.CFG", ENOENT}, "/",
         "areaforge: Cannot open SOURCE.CFG: /M\xc3\xbcnchen/\\xE4/\\xC2\\x9B/SOURCE.CFG: No such file or directory\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::FailureLine(c.cause, c.directory), c.line);
}

struct PathFailure {
    const char* what;
    std::string path;  // of FileTouchingPaths
    FileOp op;
    std::string nameEnd;
    int error;
    files::FailureCause expected;
};

// A failure on each kind of path: the cause names the box's message, the
// file and the reason, once.
TEST(FailureCauses, EachPathKeepsTheCauseOfItsFailure) {
    const PathFailure cases[] = {
        {"creation, the index full", "area creation", FileOp::kWrite, "AREAS.IDX", ENOSPC,
         {"Cannot write AREAS.IDX", "AREAS.IDX", ENOSPC}},
        {"creation, the area file", "area creation", FileOp::kFlush, "AREAS.DAT", EIO,
         {"Cannot write AREAS.DAT", "AREAS.DAT", EIO}},
        {"settings save", "settings save", FileOp::kFlush, "", EIO, {"", "", EIO}},
        {"rebuild, the backup link", "insertion", FileOp::kLink, "", EACCES, {"", "AREAS.IDX", EACCES}},
    };
    for (const PathFailure& c : cases) {
        SCOPED_TRACE(c.what);
        BoardPath path;
        for (const BoardPath& p : FileTouchingPaths()) {
            if (p.name == c.path) path = p;
        }
        SimulatedBoardProgram run(MakeBoard(path.shape).ToDisk());
        run.faults.fault.error = c.error;
        run.faults.FailNth(c.op, 1, c.nameEnd);
        ASSERT_TRUE(run.Run(path.script).returned);
        const std::vector<files::FailureCause>& causes = run.program.files.Causes().All();
        ASSERT_EQ(causes.size(), 1u);
        if (!c.expected.message.empty()) {
            EXPECT_EQ(causes[0].message, c.expected.message);
        }
        if (!c.expected.path.empty()) {
            EXPECT_EQ(causes[0].path, c.expected.path);
        }
        EXPECT_EQ(causes[0].error, c.expected.error);
        EXPECT_FALSE(causes[0].path.empty());
    }
}

TEST(FailureCauses, AFatalErrorWithoutASystemFailureIsKeptAsItsMessage) {
    SimulatedBoardProgram run(MakeBoard().ToDisk());
    run.env.values.erase("AREAFORGE_SOURCE");
    ASSERT_TRUE(run.Run({}).returned);
    const std::vector<files::FailureCause>& causes = run.program.files.Causes().All();
    ASSERT_EQ(causes.size(), 1u);
    EXPECT_EQ(causes[0].path, "");
    EXPECT_EQ(causes[0].error, 0);
    EXPECT_NE(causes[0].message.find("AREAFORGE_SOURCE"), std::string::npos) << causes[0].message;
}

}  // namespace
}  // namespace af::testing
