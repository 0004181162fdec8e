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

}  // namespace
}  // namespace af::maint
