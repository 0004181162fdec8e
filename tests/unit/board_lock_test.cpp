// The board lock: one copy at a time changes the board's files. A second
// copy in this process stands in for another program (the lock belongs to
// an open of the directory, not to the process): every change it tries is
// refused with a box saying that nothing was done, and the board stays as
// it was; once the lock is let go, the same keys do what they always do.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>

#include "board_invariants.h"
#include "board_paths.h"
#include "faulty_file_system.h"
#include "files/board_change.h"
#include "platform/file_services.h"
#include "platform/posix_file_system.h"
#include "board_directory.h"
#include "program_rig.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

using namespace std::chrono_literals;

class BoardLockTest : public ::testing::Test {
protected:
    BoardDirectory dir;
    platform::PosixFileSystem disk;
    FaultyFileSystem faults{disk};
    platform::FileServices ours{faults};
    platform::PosixFileSystem otherDisk;
    platform::FileServices other{otherDisk};
};

TEST_F(BoardLockTest, OneHolderAtATimeAndNestedTakesShareIt) {
    ours.SetBoardLockPatience(100ms);
    ASSERT_EQ(other.LockBoard("."), 0);
    faults.logging = true;
    EXPECT_EQ(ours.LockBoard("."), EWOULDBLOCK);
    EXPECT_GT(faults.log.size(), 1u) << "it tries again while its patience lasts";
    other.UnlockBoard();

    ASSERT_EQ(ours.LockBoard("."), 0);
    ASSERT_EQ(ours.LockBoard("."), 0) << "a take within a change that holds it";
    ours.UnlockBoard();
    other.SetBoardLockPatience(0ms);
    EXPECT_EQ(other.LockBoard("."), EWOULDBLOCK) << "still held by the outer take";
    ours.UnlockBoard();
    EXPECT_EQ(other.LockBoard("."), 0);
    other.UnlockBoard();
    EXPECT_TRUE(ours.IOSucceeded()) << "nothing is kept for IOSucceeded";
}

// The lock is the directory's: the board's files themselves carry no lock
// of it, so the board program's record locks never meet it.
TEST_F(BoardLockTest, TheFilesStayFreeForTheBoardProgram) {
    WriteBoard();
    ASSERT_EQ(ours.LockBoard("."), 0);
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAFORG.SET"}) {
        platform::FileHandle f = platform::kNoFile;
        ASSERT_EQ(otherDisk.Open(name, platform::OpenAccess::kReadWrite, true, f), 0) << name;
        EXPECT_EQ(otherDisk.Lock(f, 0, 0, platform::LockKind::kExclusive), 0) << name;
        EXPECT_EQ(otherDisk.Close(f), 0);
    }
    ours.UnlockBoard();
}

class BoardLockPaths : public ::testing::TestWithParam<BoardPath> {
protected:
    BoardDirectory dir;
};

TEST_P(BoardLockPaths, SecondCopyChangesNothingAndSaysSo) {
    const BoardPath& path = GetParam();
    const BoardFiles before = WriteBoard(path.shape);
    WholeProgram undisturbed;
    const RunResult baseline = undisturbed.Run(path.script);
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    const BoardFiles after = BoardFiles::Read();
    before.Restore();

    platform::PosixFileSystem otherDisk;
    platform::FileServices otherCopy(otherDisk);
    ASSERT_EQ(otherCopy.LockBoard("."), 0);
    WholeProgram second;
    second.fs.SetBoardLockPatience(0ms);
    second.keys.dropScriptAt = IsTroubleBox;  // the rest of the keys were meant for a change made
    const RunResult refused = second.Run(path.script);
    ASSERT_TRUE(refused.returned) << refused.escaped;
    int busy = 0;
    for (const std::string& box : refused.Boxes()) {
        busy += box == files::BoardBusyText();
        EXPECT_TRUE(box == files::BoardBusyText() || !IsTroubleBox(box)) << box;
    }
    // A path that only reads the board goes on while another copy changes it.
    const bool changes = after.files != before.files;
    EXPECT_EQ(busy, changes ? 1 : 0) << "one box for the one change";
    EXPECT_EQ(BoardFiles::Read().files, before.files) << "nothing was done";
    otherCopy.UnlockBoard();

    const RunResult next = WholeProgram().Run(path.script);
    ASSERT_TRUE(next.returned) << next.escaped;
    EXPECT_EQ(next.Boxes(), baseline.Boxes());
    EXPECT_EQ(BoardFiles::Read().files, after.files);
}

std::vector<BoardPath> ChangingPaths() {
    std::vector<BoardPath> paths;
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name != "start-up") paths.push_back(p);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, BoardLockPaths, ::testing::ValuesIn(ChangingPaths()),
                         [](const ::testing::TestParamInfo<BoardPath>& param) { return TestNameOf(param.param.name); });

}  // namespace
}  // namespace af::testing
