// The board check reads the board's files and never writes them: a board
// the user may read but not write is read whole.
#include "maint/board_snapshot.h"

#include <gtest/gtest.h>

#include "area_records.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

class BoardSnapshotTest : public testing::SimulatedDialogTest {};

TEST_F(BoardSnapshotTest, ABoardThatMayOnlyBeReadIsReadWhole) {
    const testing::TestArea area{"Local C Programming", "C:\\JAM\\LOCAL\\C_PROG", 0, 12};
    WriteIndex("AREAS.IDX", {1, 0, 2});
    WriteBoardFile("AREAS.DAT", testing::AreaRecordBytes({area, area}));
    WriteIndex("AREAS.BAK", {1});
    WriteBoardFile("AREAFORG.SET", testing::Bytes(224, 0));
    testing::DiskState state = disk.CurrentState();
    for (const char* name : {"AREAS.IDX", "AREAS.DAT", "AREAS.BAK", "AREAFORG.SET"}) state.files[name].mode = 0444;
    disk.Restart(state);

    const std::optional<BoardSnapshot> board = ReadBoardSnapshot(files, SnapshotScope::kAllFiles).board;
    ASSERT_TRUE(board.has_value());
    const auto entries = board->Entries(), backup = board->BackupEntries();
    EXPECT_EQ(std::vector<std::uint16_t>(entries.begin(), entries.end()), (std::vector<std::uint16_t>{1, 0, 2}));
    EXPECT_EQ(std::vector<std::uint16_t>(backup.begin(), backup.end()), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(board->Records(), 2u);
    EXPECT_TRUE(board->settings.present);
    EXPECT_EQ(Beeps(), 0);
}

// The temporary files of the board's changes are listed by name; a name no
// change makes, and a directory under a change's name, are not theirs.
TEST_F(BoardSnapshotTest, ListsTheTemporaryFilesOfChangesAndSaysWhenItCannot) {
    WriteIndex("AREAS.IDX", {});
    WriteBoardFile("AREAS.$$$.0F3A9C21", {});
    WriteBoardFile("AREAFORG.$$$.00000000", {});
    WriteBoardFile("AREAS.$$$.0F3A9C2", {});
    WriteBoardFile("AREAS.BAK.0F3A9C21", {});
    disk.MakeDirectory("AREAS.$$$.11111111");
    const ReadSnapshot read = ReadBoardSnapshot(files, SnapshotScope::kAllFiles);
    ASSERT_TRUE(read.board.has_value());
    EXPECT_EQ(read.board->temporaries, (std::vector<std::string>{"AREAFORG.$$$.00000000", "AREAS.$$$.0F3A9C21"}));
    EXPECT_TRUE(ReadBoardSnapshot(files, SnapshotScope::kAreaFiles).board->temporaries.empty())
        << "listed with all the files only";

    // A directory that cannot be listed: the check cannot see the board whole.
    faults.shouldFail = [](const testing::FileOperation& o) { return o.op == testing::FileOp::kList; };
    faults.fault.error = EACCES;
    const ReadSnapshot refused = ReadBoardSnapshot(files, SnapshotScope::kAllFiles);
    faults.shouldFail = nullptr;
    EXPECT_FALSE(refused.board.has_value());
    ASSERT_EQ(refused.refusal.notices.size(), 1u);
    ASSERT_TRUE(refused.refusal.notices[0].cause.has_value());
    EXPECT_EQ(refused.refusal.notices[0].cause->message, "Cannot list the board's directory");
    EXPECT_EQ(refused.refusal.notices[0].cause->error, EACCES);
}

}  // namespace
}  // namespace af::maint
