// The board's repair on the simulated disk: each repair, what it leaves
// alone, what a dry run does (nothing), and a power cut at every moment of a
// repair, which must leave a whole index under AREAS.IDX or AREAS.BAK.
#include "maint/board_repair.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "area_records.h"
#include "board_invariants.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using Entries = std::vector<std::uint16_t>;
using testing::Bytes;
using testing::CrashModel;
using testing::DiskState;

// `count` areas, each with a path of its own.
Bytes Areas(std::size_t count) {
    std::vector<testing::TestArea> areas;
    // Counting from 1 makes the number in each name and path the record's number as the index
    // names it, since 0 in an index stands for an empty position.
    for (std::size_t k = 1; k <= count; ++k)
        areas.push_back({"Area " + std::to_string(k), "C:\\JAM\\A" + std::to_string(k)});
    return testing::AreaRecordBytes(areas);
}

// Keeps the order of the findings, so the comparisons below check the order as well as the
// wording.
std::vector<std::string> Texts(const std::vector<Finding>& findings) {
    std::vector<std::string> texts;
    for (const Finding& f : findings) texts.push_back(f.text);
    return texts;
}

// One board before and after a repair. An index or backup of nullopt means that the file does not
// exist, which differs from a file without positions. The texts in `repairs` and `left` are
// compared word for word and in order.
struct RepairCase {
    const char* what;
    std::size_t records;
    std::optional<Entries> index, backup;
    std::vector<std::string> temporaries;
    std::vector<std::string> repairs;
    std::optional<Entries> indexAfter, backupAfter;
    std::vector<std::string> left;
};

class BoardRepairTest : public testing::SimulatedMaintTest, public ::testing::WithParamInterface<RepairCase> {
protected:
    // Files given as nullopt are not written, so this relies on a disk that does not hold them
    // yet. The four bytes in each temporary file are mere filler.
    void Write(const RepairCase& c) {
        WriteBoardFile("AREAS.DAT", Areas(c.records));
        if (c.index) WriteIndex("AREAS.IDX", *c.index);
        if (c.backup) WriteIndex("AREAS.BAK", *c.backup);
        for (const std::string& name : c.temporaries) WriteBoardFile(name, Bytes(4, 1));
    }
    // A missing file gives nullopt and not an empty list, so a lost index cannot pass for one that
    // was emptied.
    std::optional<Entries> IndexOf(const std::string& name) const {
        if (!disk.Exists(name)) return std::nullopt;
        return testing::IndexEntries(disk.ReadFile(name));
    }
};

// Runs three repairs on one disk: a dry run, the real one and a second real one. The dry run comes
// first because its report is compared with a repair that starts from the very same files, which
// holds only if it changed nothing.
TEST_P(BoardRepairTest, RepairsWhatTheFilesProveAndLeavesTheRest) {
    const RepairCase& c = GetParam();
    Write(c);
    const DiskState before = disk.CurrentState();

    const RepairReport dry = RepairBoard(files, true);
    ASSERT_TRUE(dry.outcome.Done());
    EXPECT_EQ(disk.CurrentState(), before) << "a dry run changes nothing";
    // Only the number of repairs is compared for the dry run; their texts are checked on the real
    // repair below.
    EXPECT_EQ(dry.repairs.size(), c.repairs.size());

    const RepairReport report = RepairBoard(files, false);
    ASSERT_TRUE(report.outcome.Done());
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(report.repairs, c.repairs);
    EXPECT_EQ(IndexOf("AREAS.IDX"), c.indexAfter);
    EXPECT_EQ(IndexOf("AREAS.BAK"), c.backupAfter);
    EXPECT_EQ(Texts(report.left), c.left);
    EXPECT_EQ(Texts(dry.left), c.left) << "the dry run foresaw what is left";
    for (const std::string& name : c.temporaries) EXPECT_FALSE(disk.Exists(name)) << name;

    // A repaired board must give the next repair nothing to do. Otherwise each run would rewrite
    // the index and push the last good backup out.
    const DiskState repaired = disk.CurrentState();
    const RepairReport again = RepairBoard(files, false);
    EXPECT_TRUE(again.repairs.empty());
    EXPECT_EQ(disk.CurrentState(), repaired) << "a second repair does nothing";
}

// The second case, traced: with 6 records, {1, 9, 2, 1, 3, 2, 0, 0} loses the 9 and the repeated 1
// and 2, and those positions stay empty. Record 3 is the last one named, so 4 to 6 count as new: 4
// and 5 take the empty positions 7 and 8 at the end, and 6 is appended as position 9. The old
// index becomes the backup in place of {7}. Where no repair of the index is made, as in the first
// and fourth cases, the backup stays as it was, even if that means there is none.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardRepairTest,
    ::testing::Values(
        RepairCase{"a whole board", 3, Entries{1, 0, 2, 3}, Entries{1}, {}, {}, Entries{1, 0, 2, 3}, Entries{1}, {}},
        RepairCase{"every repair of the index at once, in one rebuild; the positions it empties are no room",
                   6,
                   Entries{1, 9, 2, 1, 3, 2, 0, 0},
                   Entries{7},
                   {"AREAS.$$$.0F3A9C21", "AREAS.BAK.$$$.00000001"},
                   {"AREAS.IDX: position 2 emptied: it named record 9, past the last record of AREAS.DAT (6)",
                    "AREAS.IDX: position 4 emptied: record 1 stays at position 1",
                    "AREAS.IDX: position 6 emptied: record 2 stays at position 3",
                    "AREAS.IDX: records 4 to 6 of AREAS.DAT given positions 7 to 9",
                    "AREAS.$$$.0F3A9C21: erased", "AREAS.BAK.$$$.00000001: erased"},
                   Entries{1, 0, 2, 0, 3, 0, 4, 5, 6},
                   Entries{1, 9, 2, 1, 3, 2, 0, 0},
                   {}},
        RepairCase{"unnamed records past the room are appended, one alone said so",
                   3,
                   Entries{1, 2},
                   std::nullopt,
                   {},
                   {"AREAS.IDX: record 3 of AREAS.DAT given position 3"},
                   Entries{1, 2, 3},
                   Entries{1, 2},
                   {}},
        RepairCase{"an unnamed record before the last named one proves nothing",
                   3,
                   Entries{1, 3, 0},
                   std::nullopt,
                   {},
                   {},
                   Entries{1, 3, 0},
                   std::nullopt,
                   {"AREAS.DAT: record 2 is named by no position of AREAS.IDX"}},
        RepairCase{"a lost index put back from its backup, which stays",
                   3,
                   std::nullopt,
                   Entries{1, 2, 3, 0},
                   {},
                   {"AREAS.IDX: put back from AREAS.BAK, with 4 positions"},
                   Entries{1, 2, 3, 0},
                   Entries{1, 2, 3, 0},
                   {}},
        RepairCase{"a lost index without a backup stays lost",
                   2,
                   std::nullopt,
                   std::nullopt,
                   {},
                   {},
                   std::nullopt,
                   std::nullopt,
                   {"AREAS.IDX: is missing beside AREAS.DAT"}}));

// Power cuts at every file operation of a repair (and after the last), as
// each crash model allows: AREAS.IDX holds the index as it was or as
// repaired, or (where it was lost) nothing yet; AREAS.BAK the older backup
// or the index as it was; and one of the two a whole index throughout.
// Where the directory takes no new file, both are written in place, each
// marked half-written by an odd size until done, beside the other whole.
TEST_F(BoardRepairTest, APowerCutAtAnyMomentLeavesAWholeIndex) {
    // An index of nullopt is a lost one, to be put back from the backup. With `inPlace` the
    // directory refuses new files, so the repair has to write over the existing ones.
    struct Cut {
        const char* what;
        std::optional<Entries> index;
        Entries backup, repaired;
        bool inPlace;
    };
    // All three boards have 4 records. In {1, 9, 2, 2, 0} the 9 is past the last record and the
    // second 2 is a repeat, so both positions are emptied. Record 3 then takes the empty position
    // 5 and record 4 is appended as position 6, which gives {1, 0, 2, 0, 3, 4}.
    for (const Cut& c : {Cut{"an index repaired", Entries{1, 9, 2, 2, 0}, Entries{1}, Entries{1, 0, 2, 0, 3, 4}, false},
                         Cut{"an index repaired in place", Entries{1, 9, 2, 2, 0}, Entries{1},
                             Entries{1, 0, 2, 0, 3, 4}, true},
                         Cut{"an index put back", std::nullopt, Entries{1, 2, 3, 4}, Entries{1, 2, 3, 4}, false}}) {
        SCOPED_TRACE(c.what);
        disk.SetDirectoryMode(".", 0755);
        for (const char* name : {"AREAS.IDX", "AREAS.BAK"})
            if (disk.Exists(name)) RemoveBoardFile(name);
        WriteBoardFile("AREAS.DAT", Areas(4));
        if (c.index) WriteIndex("AREAS.IDX", *c.index);
        WriteIndex("AREAS.BAK", c.backup);
        // Set only after the board is written, as the setup itself has to make files in the
        // directory.
        if (c.inPlace) disk.SetDirectoryMode(".", 0555);
        // Empty bytes for a lost index are a placeholder only: the checks test `c.index` before
        // they compare with `old`, so an empty AREAS.IDX is not taken for a whole one.
        const Bytes old = c.index ? testing::IndexBytes(*c.index) : Bytes{};
        const Bytes older = testing::IndexBytes(c.backup), repaired = testing::IndexBytes(c.repaired);
        long states = 0, marked = 0;
        // Judges every state in which a power cut at this moment could leave the disk, under each
        // of the three crash models.
        const auto judge = [&] {
            for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering, CrashModel::kWriteback})
                for (const DiskState& state : disk.CrashStates(model)) {
                    ++states;
                    const auto idx = state.files.find("AREAS.IDX");
                    const auto bak = state.files.find("AREAS.BAK");
                    // An entry takes two bytes, so a whole index has an even size, and an odd size
                    // can only be a file still being written.
                    const bool idxMarked = idx != state.files.end() && idx->second.bytes.size() % 2 != 0;
                    const bool bakMarked = bak != state.files.end() && bak->second.bytes.size() % 2 != 0;
                    marked += idxMarked || bakMarked;
                    const bool idxWhole = idx != state.files.end() && (idx->second.bytes == repaired ||
                                                                       (c.index && idx->second.bytes == old));
                    // AREAS.IDX may be absent only in the case that started without it; in the
                    // others a moment without the file is a failure.
                    const bool idxAllowed = idxWhole || idxMarked || (!c.index && idx == state.files.end());
                    const bool bakWhole = bak != state.files.end() &&
                                          (bak->second.bytes == older || (c.index && bak->second.bytes == old));
                    EXPECT_TRUE(idxAllowed) << (idx == state.files.end() ? "no AREAS.IDX" : "AREAS.IDX torn");
                    EXPECT_TRUE(bakWhole || bakMarked) << "AREAS.BAK lost or torn";
                    // The two checks above would each accept a marked file. This one rules out
                    // both being half-written at once, which would leave no index to recover from.
                    EXPECT_TRUE(idxWhole || bakWhole);
                }
        };
        // Used as a hook, not to cause faults: it is asked at each file operation, judges the disk
        // at that point and returns false so that the operation goes ahead.
        faults.shouldFail = [&](const testing::FileOperation&) {
            judge();
            return false;
        };
        const RepairReport report = RepairBoard(files, false);
        // The hook refers to locals of this pass of the loop, so it must be gone before the pass
        // ends. The call to `judge` after it covers a cut after the last operation.
        faults.shouldFail = nullptr;
        judge();
        disk.SetDirectoryMode(".", 0755);
        ASSERT_TRUE(report.outcome.Done());
        EXPECT_EQ(disk.ReadFile("AREAS.IDX"), repaired);
        // Without this, a run that produced no crash states would pass with nothing judged.
        EXPECT_GT(states, 0);
        EXPECT_EQ(marked > 0, c.inPlace) << "only one written in place is marked";
        // Ends the test at the first board that fails, since one fault can show up in a great many
        // states.
        if (::testing::Test::HasFailure()) return;
    }
}

// A backup the user may not write stops the rebuild before anything
// changes; the dry run opens it as the repair would, and stops there too.
TEST_F(BoardRepairTest, ADryRunStopsWhereTheRepairWould) {
    WriteBoardFile("AREAS.DAT", Areas(2));
    // Position 2 names record 5 of 2, so there is a repair to make, and making it means writing
    // the backup.
    WriteIndex("AREAS.IDX", {1, 5});
    WriteIndex("AREAS.BAK", {1});
    DiskState state = disk.CurrentState();
    // The mode is changed in a copy of the disk's state, and the disk is restarted from it.
    // `before` is taken after that, so it includes the read-only mode.
    state.files["AREAS.BAK"].mode = 0444;
    disk.Restart(state);
    const DiskState before = disk.CurrentState();
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "repair");
        Keys(1);
        bool fatal = false;
        // The stop arrives as a FatalExit exception and not as a report, so a normal return leaves
        // `fatal` false and fails the test.
        try {
            RepairBoard(files, dryRun);
        } catch (const files::FatalExit&) {
            fatal = true;
        }
        EXPECT_TRUE(fatal);
        EXPECT_EQ(disk.CurrentState(), before);
    }
}

// Another copy holding the board: the repair and its dry run are refused
// as busy, and nothing changes.
TEST_F(BoardRepairTest, WaitsForTheBoardLockAndChangesNothingWhenBusy) {
    WriteBoardFile("AREAS.DAT", Areas(2));
    // This index needs a repair, so the empty lists of repairs below come from the refusal and not
    // from a board in order.
    WriteIndex("AREAS.IDX", {1, 5});
    const DiskState before = disk.CurrentState();
    board::FileServices other(disk);
    fs.SetBoardLockPatience(std::chrono::milliseconds(0));
    // A hold for reading is enough to refuse both runs. Readers share the lock, so the dry run too
    // must be asking for it as a change does.
    ASSERT_EQ(other.LockBoardForReading("AREAS.DAT"), 0);
    for (const bool dryRun : {true, false}) {
        const RepairReport report = RepairBoard(files, dryRun);
        EXPECT_EQ(report.outcome.ending, files::Ending::kBusy);
        EXPECT_TRUE(report.repairs.empty());
    }
    other.UnlockBoard();
    EXPECT_EQ(disk.CurrentState(), before);
}

}  // namespace
}  // namespace af::maint
