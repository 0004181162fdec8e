/*
 * Drives the remove dialog with scripted keys, then checks the screens it showed, the index and
 * its backup. Each key read leaves one shot of the screen as it stood before that key took effect,
 * so ShotAt(n) is what key n, counted from 0, was pressed on. Keys are therefore queued before
 * Open, which returns only when the dialog has ended. With E entries, count N and position P, the
 * expected limits are E - P + 1 for the count and E - N + 1 for the position.
 */
#include <gtest/gtest.h>

#include "maint/remove_dialog.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using Entries = std::vector<std::uint16_t>;

// The prompt expected while the count field is active; the number is the limit that the current
// position leaves.
std::string CountHint(int limit) {
    return "How many positions to remove; F10 removes, Esc leaves. At most " + std::to_string(limit);
}
std::string PositionHint(int limit) {
    return "First position to remove; F10 removes, Esc leaves. At most " + std::to_string(limit);
}

class RemoveDialogTest : public testing::SimulatedDialogTest {
protected:
    void SetUp() override {
        // The base set-up runs first. Each of the five entries equals its own position, so what is
        // left in the index tells which positions went.
        testing::SimulatedDialogTest::SetUp();
        WriteIndex("AREAS.IDX", {1, 2, 3, 4, 5});
    }
    void Open() { RemoveDialog(tk, files, lastKey, kTitle); }
};

TEST_F(RemoveDialogTest, LayoutAttributesAndRestoredScreen) {
    Esc();
    // Preset to the other exit key, so that kExitEnter below proves the dialog stored it, even
    // though Esc ended it.
    lastKey = screen::kExitEsc;
    Open();
    ASSERT_EQ(keys.shots.size(), 1u);
    const auto& s = ShotAt(0);
    EXPECT_EQ(s.Char(21, 5), 0xC9);
    EXPECT_EQ(s.Char(57, 5), 0xBB);
    EXPECT_EQ(s.Char(21, 8), 0xC8);
    EXPECT_EQ(s.Char(57, 8), 0xBC);
    EXPECT_TRUE(s.AttrRun(21, 5, 37, 0x0B));
    EXPECT_EQ(s.Char(21, 4), before.Char(21, 4));  // one row shorter than the insert dialog
    EXPECT_EQ(s.Attr(22, 6), 0x0F);
    EXPECT_EQ(s.Attr(56, 7), 0x0F);
    EXPECT_EQ(s.Text(23, 6, 28), Padded("Positions to remove", 28));
    EXPECT_TRUE(s.AttrRun(23, 6, 19, 0x04));
    EXPECT_EQ(s.Text(23, 7, 28), Padded("First position to remove", 28));
    EXPECT_TRUE(s.AttrRun(23, 7, 24, 0x04));
    EXPECT_EQ(s.Text(23, 8, 32), " Message areas and area numbers ");
    EXPECT_TRUE(s.AttrRun(23, 8, 32, 0x03));
    EXPECT_EQ(s.Text(51, 6, 3), "1  ");
    // The active field shows 0x21 and the inactive one 0x03.
    EXPECT_TRUE(s.AttrRun(51, 6, 3, 0x21));
    EXPECT_EQ(s.Text(51, 7, 5), "1    ");
    EXPECT_TRUE(s.AttrRun(51, 7, 5, 0x03));
    EXPECT_EQ(s.cursorCol, 51);
    EXPECT_EQ(s.cursorRow, 6);
    EXPECT_EQ(Prompt(s), Padded(CountHint(5), 79));
    // The shadow lies right of the frame and below it; beside the top row, column 58 keeps the
    // background's 0x1F.
    EXPECT_EQ(s.Attr(58, 6), 0x07);
    EXPECT_EQ(s.Attr(23, 9), 0x07);
    EXPECT_EQ(s.Attr(58, 5), 0x1F);

    EXPECT_EQ(lastKey, screen::kExitEnter);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(tk.SavedDepth(), 0u);
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
}

TEST_F(RemoveDialogTest, CountLimitThenRemovingAllClosesTheDialog) {
    // Tab checks the 9 and cuts it to 5, which leaves 5 - 5 + 1 = 1 as the highest position. No
    // Esc is queued: once the index is empty, the dialog ends by itself after the second box.
    Type("9").Tab().AnyKey().F10().AnyKey();
    lastKey = screen::kExitNone;
    Open();
    ASSERT_EQ(keys.shots.size(), 5u);
    EXPECT_NE(BoxText(ShotAt(2)).find("Too many; from this position on there are only 5"), std::string::npos);
    EXPECT_EQ(ShotAt(3).Text(51, 6, 3), "5  ");
    EXPECT_EQ(Prompt(ShotAt(3)), Padded(PositionHint(1), 79));
    EXPECT_NE(BoxText(ShotAt(4)).find("The positions are removed; the old index is in AREAS.BAK."), std::string::npos);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_TRUE(ReadIndex("AREAS.IDX").empty());
    EXPECT_TRUE(disk.Exists("AREAS.IDX"));
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1, 2, 3, 4, 5}));
    EXPECT_EQ(lastKey, screen::kExitEnter);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(tk.SavedDepth(), 0u);
}

TEST_F(RemoveDialogTest, PositionLimitThenPositionBackToOneAfterRemoval) {
    // F10 checks the position first: 5 is above 5 - 2 + 1 = 4, so it becomes 4 when the box is
    // answered, and the same F10 goes on to remove positions 4 and 5. The second AnyKey answers
    // the box about the removal.
    Type("2").Tab().Type("5").F10().AnyKey().AnyKey().Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 7u);
    EXPECT_EQ(Prompt(ShotAt(2)), Padded(PositionHint(4), 79));
    EXPECT_NE(BoxText(ShotAt(4)).find("Too far; with this count the highest position is 4"), std::string::npos);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3}));
    EXPECT_EQ(ShotAt(6).Text(51, 7, 5), "1    ");  // P (4) lay beyond E (3)
    EXPECT_TRUE(ShotAt(6).AttrRun(51, 7, 1, 0x21));
    EXPECT_EQ(Prompt(ShotAt(6)), Padded(PositionHint(2), 79));
}

// Asked to end before the box that tells of the removal was seen: the
// request carries what the rebuild did, for standard error.
TEST_F(RemoveDialogTest, EndRequestedBeforeTheBoxTellsWhatWasRemoved) {
    // Positions 3 and 4 go. The end request arrives where a key would have answered the box, when
    // the index is already rebuilt.
    Type("2").Tab().Type("3").F10().EndRequest();
    const std::string report = testing::EndReportOf("the dialog", [&] { Open(); });
    EXPECT_EQ(report, "in AREAS.IDX, positions removed: 2, from position 3 on.");
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 5}));
}

TEST_F(RemoveDialogTest, LaterEntriesMoveUpAndThePositionStays) {
    // The count keeps its initial 1. Position 3 still exists among the four entries left, so it is
    // not set back, and its limit is 4 - 1 + 1 = 4.
    Tab().Type("3").F10().AnyKey().Esc();
    Open();
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 4, 5}));
    EXPECT_EQ(LastShot().Text(51, 7, 1), "3");
    EXPECT_EQ(Prompt(LastShot()), Padded(PositionHint(4), 79));
}

// Between the dialog's count and its F10, another copy removes the first
// position and appends an empty one: the count is the same, but position 3
// now names a real area. Nothing is removed, the box says why, and the
// dialog goes on with the index as it is now.
TEST_F(RemoveDialogTest, AnIndexChangedByAnotherCopyWithTheSameCountIsNotTouched) {
    WriteIndex("AREAS.IDX", {1, 2, 0, 4, 5});
    const Bytes changed = testing::IndexBytes({2, 0, 4, 5, 0});
    ChangeIndexAtFirstLock(changed);
    Tab().Type("3").F10().AnyKey().F10().AnyKey().Esc();
    Open();
    faults.shouldFail = nullptr;
    // One lock for each F10: the first finds the change, the second removes the entry 4, now at
    // position 3.
    ASSERT_EQ(boardLocks, 2);
    EXPECT_TRUE(AnyBoxSays("AREAS.IDX was changed by another copy; nothing was done."));
    // The second F10 works on the index as it is now.
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{2, 0, 5, 0}));
    // The backup is the index as the second F10 found it, not as the dialog first counted it.
    EXPECT_EQ(disk.ReadFile("AREAS.BAK"), changed);
}

// E = 5, N = 3, P = 3: after the removal E is 2 and P goes back to 1; the
// count is brought back to 2, so the position's limit E - N + 1 stays 1.
TEST_F(RemoveDialogTest, CountIsBroughtBackWithinTheRestAfterRemoval) {
    Type("3").Tab().Type("3").F10().AnyKey().Esc();
    Open();
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2}));
    ASSERT_EQ(keys.shots.size(), 6u);
    const auto& s = ShotAt(5);
    // A count left at 3 would give 2 - 3 + 1 = 0, which is no position.
    EXPECT_EQ(Prompt(s), Padded(PositionHint(1), 79));
    EXPECT_EQ(s.Text(51, 6, 3), "2  ");
    EXPECT_EQ(s.Text(51, 7, 1), "1");
}

TEST_F(RemoveDialogTest, ValuesBelowOneBecomeOneSilently) {
    // Del empties the position field, and an empty field becomes 1 just as a typed 0 does. The
    // last Tab goes round to the count field, hence the count prompt at the end.
    Type("0").Tab().Scan(platform::scan::kDel).Tab().Esc();
    Open();
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(ShotAt(2).Text(51, 6, 3), "1  ");
    EXPECT_EQ(LastShot().Text(51, 7, 5), "1    ");
    EXPECT_EQ(Prompt(LastShot()), Padded(CountHint(5), 79));
}

TEST_F(RemoveDialogTest, EscStillValidatesAndRemovesNothing) {
    // Esc checks the 9 as Tab would; the key that answers the box is the last one needed.
    Type("9").Esc().AnyKey();
    Open();
    EXPECT_EQ(Beeps(), 1);
    EXPECT_NE(BoxText(LastShot()).find("only 5"), std::string::npos);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4, 5}));
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(RemoveDialogTest, RefusedWithoutWindow) {
    struct Case {
        const char* what;
        std::uint64_t entries;
        const char* message;
    } cases[] = {
        {"index empty", 0, "AREAS.IDX is empty: there is no position to remove."},
        {"index too large", 65536, "AREAS.IDX has more than 65535 positions; nothing was done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An entry takes two bytes, so the second case is a file of 131072 bytes.
        WriteBoardFile("AREAS.IDX", Bytes(c.entries * 2));
        // Both cases share one fixture, so tones and shots are cleared for the counts of one below
        // to hold.
        console.tones.clear();
        keys.shots.clear();
        AnyKey();
        Open();
        ASSERT_EQ(keys.shots.size(), 1u);
        EXPECT_NE(BoxText(ShotAt(0)).find(c.message), std::string::npos);
        // Where the window's corner would be, the screen is unchanged: only the message box was
        // shown.
        EXPECT_EQ(ShotAt(0).Char(21, 5), before.Char(21, 5));
        EXPECT_EQ(Beeps(), 1);
        EXPECT_EQ(tk.SavedDepth(), 0u);
        EXPECT_TRUE(ScreenRestored());
        EXPECT_EQ(SizeOf("AREAS.IDX"), c.entries * 2);
        EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    }
}

// At the most entries a count can hold, both limits reach 65535 without
// wrapping, and one past it is refused.
TEST_F(RemoveDialogTest, LimitsOfAFullIndex) {
    WriteBoardFile("AREAS.IDX", Bytes(65535 * 2));
    // Shots 1 to 5 belong to the digits, so the box is shot 7. The position is cut to 65535, which
    // leaves a count limit of 65535 - 65535 + 1 = 1.
    Tab().Type("65536").Tab().AnyKey();  // one past the last position
    Tab().F10().AnyKey().Esc();          // removes the last entry
    Open();
    ASSERT_EQ(keys.shots.size(), 12u);
    EXPECT_EQ(Prompt(ShotAt(0)), Padded(CountHint(65535), 79));
    EXPECT_EQ(Prompt(ShotAt(1)), Padded(PositionHint(65535), 79));
    EXPECT_NE(BoxText(ShotAt(7)).find("Too far; with this count the highest position is 65535"), std::string::npos);
    EXPECT_EQ(Prompt(ShotAt(8)), Padded(CountHint(1), 79));
    EXPECT_EQ(ShotAt(9).Text(51, 7, 5), "65535");
    EXPECT_NE(BoxText(ShotAt(10)).find("The positions are removed"), std::string::npos);
    // With 65534 entries left, position 65535 no longer exists and goes back to 1.
    EXPECT_EQ(Prompt(ShotAt(11)), Padded(PositionHint(65534), 79));
    EXPECT_EQ(ShotAt(11).Text(51, 7, 1), "1");
    EXPECT_EQ(SizeOf("AREAS.IDX"), 65534u * 2);
    EXPECT_EQ(SizeOf("AREAS.BAK"), 65535u * 2);
}

}  // namespace
}  // namespace af::maint
