/*
 * Runs the dialog that inserts empty positions into AREAS.IDX against a scripted keyboard, then
 * checks screens, beeps and files. A test writes an index, queues the whole key sequence and calls
 * Open, which returns when the dialog has ended; keys must therefore be queued first, including
 * one for each message box. A shot is kept for each key read, showing the screen that key met.
 * ShotAt(2) is thus the screen after two keys have acted, and a box appears in the shot of the key
 * that closes it.
 */
#include <gtest/gtest.h>

#include "maint/insert_dialog.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using Entries = std::vector<std::uint16_t>;
namespace scan = platform::scan;

const std::string kCountHint = "How many empty positions to insert, 1 to 100. F10 inserts, Esc leaves.";
std::string PositionHint(int p) {
    return "Empty positions go in before position " + std::to_string(p) + " (last + 1 appends). F10 inserts.";
}

// Gives the tests one way to run the dialog and to read its total line. The total is the number of
// entries plus the count in the field, so five entries and a count of 1 show 6 before anything is
// inserted. TotalOf pads to the same 33 cells that Total cuts from the screen, so leftover
// characters of a longer number would show up as a difference.
class InsertDialogTest : public testing::SimulatedDialogTest {
protected:
    void Open() { InsertDialog(tk, files, lastKey, kTitle); }
    std::string Total(const testing::Shot& s) const { return s.Text(23, 7, 33); }
    static std::string TotalOf(int n) { return Padded("Last record will now be   : " + std::to_string(n), 33); }
};

TEST_F(InsertDialogTest, LayoutAttributesAndRestoredScreen) {
    WriteIndex("AREAS.IDX", {1, 2, 3, 4, 5});
    Esc();
    // Set to a value the dialog is not expected to leave behind: the check for kExitEnter below
    // then proves that the dialog wrote lastKey itself, even though Esc closed it.
    lastKey = screen::kExitEsc;
    Open();
    ASSERT_EQ(keys.shots.size(), 1u);
    const auto& s = ShotAt(0);
    // Frame, double line, in 0Bh.
    EXPECT_EQ(s.Char(21, 4), 0xC9);
    EXPECT_EQ(s.Char(57, 4), 0xBB);
    EXPECT_EQ(s.Char(21, 8), 0xC8);
    EXPECT_EQ(s.Char(57, 8), 0xBC);
    EXPECT_EQ(s.Char(22, 4), 0xCD);
    EXPECT_EQ(s.Char(21, 6), 0xBA);
    // The box spans columns 21 to 57, hence 57 - 21 + 1 = 37 cells.
    EXPECT_TRUE(s.AttrRun(21, 4, 37, 0x0B));
    // Inside, labels, total line and title.
    EXPECT_EQ(s.Char(22, 5), ' ');
    EXPECT_EQ(s.Attr(56, 7), 0x0F);
    // The text is compared over 28 cells, up to the field at column 51, but the label colour only
    // over the 25 letters.
    EXPECT_EQ(s.Text(23, 5, 28), Padded("Empty positions to insert", 28));
    EXPECT_TRUE(s.AttrRun(23, 5, 25, 0x04));
    EXPECT_EQ(s.Text(23, 6, 28), Padded("Insert before position", 28));
    EXPECT_TRUE(s.AttrRun(23, 6, 22, 0x04));
    EXPECT_EQ(Total(s), TotalOf(6));
    EXPECT_TRUE(s.AttrRun(23, 7, 33, 0x01));
    // The title stands in row 8, within the bottom line of the frame.
    EXPECT_EQ(s.Text(23, 8, 32), " Message areas and area numbers ");
    EXPECT_TRUE(s.AttrRun(23, 8, 32, 0x03));
    // The count is edited in 21h; the position stands in the normal style.
    EXPECT_EQ(s.Text(51, 5, 3), "1  ");
    EXPECT_TRUE(s.AttrRun(51, 5, 3, 0x21));
    // The proposed position is last + 1, here 5 + 1 = 6, so F10 without further typing appends.
    // The field has five cells because a position can reach 65536.
    EXPECT_EQ(s.Text(51, 6, 5), "6    ");
    EXPECT_TRUE(s.AttrRun(51, 6, 5, 0x03));
    EXPECT_EQ(s.cursorCol, 51);
    EXPECT_EQ(s.cursorRow, 5);
    EXPECT_EQ(Prompt(s), Padded(kCountHint, 79));
    EXPECT_TRUE(s.AttrRun(0, 24, 79, 0x07));
    // The shadow: right of the box from its second row, below it from its third column.
    EXPECT_EQ(s.Attr(58, 5), 0x07);
    EXPECT_EQ(s.Attr(59, 9), 0x07);
    EXPECT_EQ(s.Attr(23, 9), 0x07);
    // This cell and the next lie just outside the shadow and must keep the background's attribute.
    EXPECT_EQ(s.Attr(22, 9), 0x1F);
    EXPECT_EQ(s.Attr(58, 4), 0x1F);

    EXPECT_EQ(lastKey, screen::kExitEnter);
    EXPECT_TRUE(ScreenRestored());
    EXPECT_EQ(tk.SavedDepth(), 0u);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4, 5}));
    // The backup appears only when the index is rewritten, so leaving with Esc must not create
    // one.
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    EXPECT_EQ(Beeps(), 0);
}

// Asked to end before the box that tells of the insertion was seen: the
// request carries what the rebuild did, for standard error.
TEST_F(InsertDialogTest, EndRequestedBeforeTheBoxTellsWhatWasInserted) {
    WriteIndex("AREAS.IDX", {1, 2, 3, 4, 5});
    // The first digit typed into a field replaces the proposed value: 3 takes the place of 6 and
    // does not make 63.
    Type("2").Tab().Type("3").F10().EndRequest();
    const std::string report = testing::EndReportOf("the dialog", [&] { Open(); });
    EXPECT_EQ(report, "in AREAS.IDX, empty positions inserted: 2, before position 3.");
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 0, 0, 3, 4, 5}));
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1, 2, 3, 4, 5}));
}

TEST_F(InsertDialogTest, CountMovesTheTotalAndF10AppendsZeroEntries) {
    WriteIndex("AREAS.IDX", {1, 2, 3, 4, 5});
    // Shots 0 to 4 belong to these keys in order: 2, Tab, F10, the key that closes the box, Esc.
    Type("2").Tab().F10().AnyKey().Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 5u);
    const auto& position = ShotAt(2);
    EXPECT_EQ(Total(position), TotalOf(7));
    EXPECT_EQ(position.Text(51, 5, 3), "2  ");
    EXPECT_TRUE(position.AttrRun(51, 5, 3, 0x03));
    EXPECT_EQ(position.Text(51, 6, 5), "6    ");
    EXPECT_TRUE(position.AttrRun(51, 6, 5, 0x21));
    EXPECT_EQ(Prompt(position), Padded(PositionHint(6), 79));
    EXPECT_NE(BoxText(ShotAt(3)).find("The empty positions are in; the old index is in AREAS.BAK."), std::string::npos);
    // The count stays at 2 after the insertion, so the total is 7 + 2 = 9.
    EXPECT_EQ(Total(ShotAt(4)), TotalOf(9));  // E is 7 now
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4, 5, 0, 0}));
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(InsertDialogTest, CountIsValidatedWhenLeft) {
    // The field is judged when Tab leaves it: above 100 it is cut to 100 with a box, while 0 or an
    // emptied field becomes 1 without one. The text in shown is padded to the three cells of the
    // field.
    struct Case {
        const char* keysTyped;
        bool del;
        const char* shown;
        bool limit;
    } cases[] = {
        {"101", false, "100", true}, {"100", false, "100", false}, {"0", false, "1  ", false},
        {"", true, "1  ", false},    {"7", false, "7  ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.keysTyped);
        WriteIndex("AREAS.IDX", {});
        // The cases share one fixture, so shots and tones of the case before must go, or the beep
        // count would add up.
        keys.shots.clear();
        console.tones.clear();
        if (c.del) Scan(scan::kDel);
        Type(c.keysTyped).Tab();
        // The box consumes a key of its own; without this one it would swallow the Esc meant for
        // the dialog.
        if (c.limit) AnyKey();
        Esc();
        Open();
        EXPECT_EQ(Beeps(), c.limit ? 1 : 0);
        if (c.limit) {
            // The last shot is the dialog at Esc, so the box is the one before it.
            EXPECT_NE(BoxText(keys.shots.at(keys.shots.size() - 2)).find("At most 100 empty positions"),
                      std::string::npos);
        }
        EXPECT_EQ(LastShot().Text(51, 5, 3), c.shown);
    }
}

TEST_F(InsertDialogTest, PositionAboveTheEndGivesTheLimitEvenOnEsc) {
    WriteIndex("AREAS.IDX", {1, 2, 3, 4, 5});
    // Esc leaves the field too, so 9 is checked against 5 + 1 = 6. The key after Esc closes the
    // box, and no other is queued: the dialog ends then without returning to the field.
    Tab().Type("9").Esc().AnyKey();
    Open();
    EXPECT_EQ(Beeps(), 1);
    EXPECT_NE(BoxText(LastShot()).find("The position can be at most 6"), std::string::npos);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4, 5}));
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(InsertDialogTest, F10TwiceInsertsTwiceBeforeTheSamePosition) {
    WriteIndex("AREAS.IDX", {7, 8, 9});
    Tab().Type("2").F10().AnyKey().F10().AnyKey().Esc();
    Open();
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{7, 0, 0, 8, 9}));
    // The backup holds the index as it was before the latest insertion, so the second F10 replaces
    // the copy of {7, 8, 9}.
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 0, 8, 9}));
    EXPECT_EQ(Prompt(LastShot()), Padded(PositionHint(2), 79));
    EXPECT_EQ(Total(LastShot()), TotalOf(6));
}

TEST_F(InsertDialogTest, FieldsCycleAndOtherFunctionKeysStay) {
    WriteIndex("AREAS.IDX", {1});
    // With two fields, Up and Down each wrap after one step. The effect of a key is seen in the
    // shot that follows it, and the last one shows Shift-Tab going from the count back to the
    // position.
    Scan(scan::kUp).Scan(scan::kDown).Scan(scan::kF1).Scan(platform::scan::kShiftTab).Esc();
    Open();
    ASSERT_EQ(keys.shots.size(), 5u);
    EXPECT_EQ(Prompt(ShotAt(0)), Padded(kCountHint, 79));
    EXPECT_EQ(Prompt(ShotAt(1)), Padded(PositionHint(2), 79));  // Up from the first field wraps
    EXPECT_EQ(Prompt(ShotAt(2)), Padded(kCountHint, 79));        // Down from the last wraps
    EXPECT_EQ(Prompt(ShotAt(3)), Padded(kCountHint, 79));        // F1 stays
    EXPECT_EQ(Prompt(ShotAt(4)), Padded(PositionHint(2), 79));
}

TEST_F(InsertDialogTest, EmptyIndexAllowsPositionOneOnly) {
    WriteIndex("AREAS.IDX", {});
    // One F10 leads to two boxes: 5 is first cut to the limit 1, then the insertion goes ahead
    // with three entries at position 1. That is why two keys are queued before Esc, and why two
    // beeps are expected.
    Type("3").Tab().Type("5").F10().AnyKey().AnyKey().Esc();
    Open();
    EXPECT_EQ(Total(ShotAt(0)), TotalOf(1));
    EXPECT_EQ(Beeps(), 2);
    EXPECT_NE(BoxText(ShotAt(4)).find("The position can be at most 1"), std::string::npos);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{0, 0, 0}));
}

TEST_F(InsertDialogTest, RefusedWithoutWindow) {
    struct Case {
        const char* what;
        std::uint64_t entries;  // 0 with noIndex: the index is missing
        bool noIndex;
        const char* message;
    } cases[] = {
        {"index missing", 0, true, "AREAS.IDX is missing"},
        {"index full", 65535, false, "AREAS.IDX has 65535 positions, the most; none can be added."},
        {"index too large", 65536, false, "AREAS.IDX has more than 65535 positions; nothing was done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveBoardFile("AREAS.IDX");
        // An entry takes two bytes, so 65536 entries make a file of 131072 bytes.
        if (!c.noIndex) WriteBoardFile("AREAS.IDX", Bytes(c.entries * 2));
        keys.shots.clear();
        AnyKey();
        Open();
        ASSERT_EQ(keys.shots.size(), 1u);
        EXPECT_NE(BoxText(ShotAt(0)).find(c.message), std::string::npos);
        EXPECT_EQ(ShotAt(0).Char(21, 4), before.Char(21, 4));  // no dialog under the box
        EXPECT_EQ(tk.SavedDepth(), 0u);
        EXPECT_TRUE(ScreenRestored());
        // A refusal must not create the index that was missing, nor delete one that was there.
        EXPECT_EQ(c.noIndex, !disk.Exists("AREAS.IDX"));
        EXPECT_FALSE(disk.Exists("AREAS.BAK"));
    }
}

TEST_F(InsertDialogTest, InsertionBeyond65535EntriesIsRefused) {
    WriteBoardFile("AREAS.IDX", Bytes(65534 * 2));
    // Each field is within its own limit, count 2 and position 65535, so the refusal comes only at
    // F10, from the sum 65534 + 2 = 65536.
    Type("2").F10().AnyKey().Esc();
    Open();
    EXPECT_NE(BoxText(ShotAt(2)).find("That would make more than 65535 positions"), std::string::npos);
    EXPECT_EQ(SizeOf("AREAS.IDX"), 65534u * 2);
    EXPECT_FALSE(disk.Exists("AREAS.BAK"));
}

// The insertion that fills the AreaIndex leaves one position past its end,
// 65536: the limit must not wrap to 0, and no further insertion fits.
// Between the dialog's count and its F10, another copy removes a position
// and inserts one elsewhere: the count is the same, the positions are not.
// Nothing is inserted, the box says why; the next F10 inserts into the index
// as it is now.
TEST_F(InsertDialogTest, AnIndexChangedByAnotherCopyWithTheSameCountIsNotTouched) {
    WriteIndex("AREAS.IDX", {1, 2, 3});
    const Bytes changed = testing::IndexBytes({0, 2, 3});
    ChangeIndexAtFirstLock(changed);
    Tab().Type("2").F10().AnyKey().F10().AnyKey().Esc();
    Open();
    // Cleared before the files are read back, so that the hook takes no part in the checks below.
    faults.shouldFail = nullptr;
    // One lock for each F10: the first finds the changed index and refuses, the second inserts.
    ASSERT_EQ(boardLocks, 2);
    EXPECT_TRUE(AnyBoxSays("AREAS.IDX was changed by another copy; nothing was done."));
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{0, 0, 2, 3}));
    // The backup must equal the other copy's index, not the {1, 2, 3} the dialog opened with;
    // otherwise that copy's change would have been lost.
    EXPECT_EQ(disk.ReadFile("AREAS.BAK"), changed);
}

TEST_F(InsertDialogTest, IndexFilledDuringTheVisitKeepsItsPositionLimit) {
    WriteBoardFile("AREAS.IDX", Bytes(65534 * 2));
    Tab().F10().AnyKey();                  // one entry before position 65535
    Type("65536").F10().AnyKey();          // appending is refused: the index is full
    Type("70000").Tab().AnyKey().Esc();    // beyond the limit
    Open();
    // Each typed digit counts as a key: 3 for the first line, 5 + 2 for the second, 5 + 3 for the
    // third. The boxes therefore stand in shots 2, 9 and 16.
    ASSERT_EQ(keys.shots.size(), 18u);
    EXPECT_NE(BoxText(ShotAt(2)).find("The empty positions are in"), std::string::npos);
    EXPECT_EQ(Prompt(ShotAt(3)), Padded(PositionHint(65535), 79));
    EXPECT_EQ(ShotAt(3).Text(51, 6, 5), "65535");
    EXPECT_NE(BoxText(ShotAt(9)).find("AREAS.IDX has 65535 positions, the most; none can be added."),
              std::string::npos);
    // The refusal leaves the typed 65536 in place, as it is still last + 1 of a full index. Later
    // 70000 is cut back to that same number, and the Tab still moves on to the count.
    EXPECT_EQ(Prompt(ShotAt(10)), Padded(PositionHint(65536), 79));
    EXPECT_NE(BoxText(ShotAt(16)).find("The position can be at most 65536"), std::string::npos);
    EXPECT_EQ(ShotAt(17).Text(51, 6, 5), "65536");
    EXPECT_EQ(Prompt(ShotAt(17)), Padded(kCountHint, 79));
    EXPECT_EQ(Beeps(), 3);
    EXPECT_EQ(SizeOf("AREAS.IDX"), 65535u * 2);
    // Only the first F10 wrote anything, so the backup keeps the size from before it.
    EXPECT_EQ(SizeOf("AREAS.BAK"), 65534u * 2);
    EXPECT_TRUE(ScreenRestored());
}

TEST_F(InsertDialogTest, NoWindowWithoutMemoryForIt) {
    WriteIndex("AREAS.IDX", {1});
    // With no memory to save the screen under the window, the dialog must give up before drawing.
    // It beeps once and reads no key, which is why none is queued here.
    tk.SetSaveMemoryLimit(0);
    Open();
    EXPECT_TRUE(keys.shots.empty());
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(tk.SavedDepth(), 0u);
    EXPECT_TRUE(ScreenRestored());
}

}  // namespace
}  // namespace af::maint
