#include <gtest/gtest.h>

#include "files/board_change.h"
#include "maint/index_rebuild.h"
#include "maint/maint_texts.h"
#include "board_invariants.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using Entries = std::vector<std::uint16_t>;

class IndexRebuildTest : public testing::SimulatedMaintTest {};
class IndexRebuildOnDiskTest : public testing::MaintTest {};

TEST_F(IndexRebuildTest, InsertAndRemoveTable) {
    struct Case {
        const char* what;
        bool insert;
        Entries before;
        std::uint16_t p, n;
        Entries after;
    } cases[] = {
        {"insert 3 at 2", true, {7, 8, 9}, 2, 3, {7, 0, 0, 0, 8, 9}},
        {"insert at the end", true, {7, 8, 9}, 4, 2, {7, 8, 9, 0, 0}},
        {"insert at the start", true, {7, 8}, 1, 1, {0, 7, 8}},
        {"insert into an empty index", true, {}, 1, 4, {0, 0, 0, 0}},
        {"remove 2 at 2", false, {7, 8, 9, 10}, 2, 2, {7, 10}},
        {"remove the last", false, {7, 8, 9}, 3, 1, {7, 8}},
        {"remove all", false, {7, 8, 9}, 1, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIndex("AREAS.IDX", c.before);
        auto e = static_cast<std::uint16_t>(c.before.size());
        if (c.insert) {
            InsertIndexEntries(files, c.p, c.n, e);
            EXPECT_EQ(e, c.before.size() + c.n);
        } else {
            RemoveIndexEntries(files, c.p, c.n, e);
        }
        EXPECT_EQ(ReadIndex("AREAS.IDX"), c.after);
        EXPECT_EQ(disk.ReadFile("AREAS.IDX").size(), 2 * c.after.size());
        EXPECT_EQ(ReadIndex("AREAS.BAK"), c.before);
        EXPECT_TRUE(testing::Temporaries(disk).empty());
    }
}

TEST_F(IndexRebuildTest, SecondRebuildKeepsTheFirstResultAsBackup) {
    WriteIndex("AREAS.IDX", {7, 8, 9});
    std::uint16_t e = 3;
    InsertIndexEntries(files, 2, 1, e);
    RemoveIndexEntries(files, 1, 2, e);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{8, 9}));
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 0, 8, 9}));
}

// The count the dialog checked P and N against is read again under the
// board lock: another copy may have changed the index since.
TEST_F(IndexRebuildTest, AStaleCountChangesNothingAndSaysSo) {
    WriteIndex("AREAS.IDX", {7, 8, 9});
    WriteIndex("AREAS.BAK", {1});
    struct Case {
        bool insert;
        std::uint16_t e;
    } cases[] = {{true, 2}, {true, 4}, {false, 2}, {false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.insert ? "insert" : "remove") + " with E " + std::to_string(c.e));
        Keys(1);
        std::uint16_t e = c.e;
        const bool done = c.insert ? InsertIndexEntries(files, 1, 1, e) : RemoveIndexEntries(files, 1, 1, e);
        EXPECT_FALSE(done);
        EXPECT_EQ(e, c.e);
        EXPECT_NE(BoxText(keys.shots.back()).find("AREAS.IDX was changed by another copy; nothing was done."),
                  std::string::npos);
        EXPECT_EQ(Beeps(), 1);
        console.tones.clear();
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{7, 8, 9}));
        EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1}));
    }
}

TEST_F(IndexRebuildTest, OddLastByteIsNotCopiedButStaysInTheBackup) {
    WriteBoardFile("AREAS.IDX", {7, 0, 8, 0, 0x55});
    std::uint16_t e = 2;
    InsertIndexEntries(files, 3, 1, e);
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), (std::vector<std::uint8_t>{7, 0, 8, 0, 0, 0}));
    EXPECT_EQ(disk.ReadFile("AREAS.BAK"), (std::vector<std::uint8_t>{7, 0, 8, 0, 0x55}));
}

TEST_F(IndexRebuildTest, LargeIndexIsCopiedWhole) {
    Entries before(40000);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint16_t>(i + 1);
    WriteIndex("AREAS.IDX", before);
    RemoveIndexEntries(files, 20000, 17000, 40000);
    Entries after(before.begin(), before.begin() + 19999);
    after.insert(after.end(), before.begin() + 36999, before.end());
    EXPECT_EQ(ReadIndex("AREAS.IDX"), after);
}

// The N-th file operation fails, for every N until the rebuild completes:
// AREAS.IDX is at every stop either the old index or the new one, whole.
// Only a failed look-up of a name may make no difference (the name is then
// taken to be there). On the real disk: there the board lock is a
// descriptor of its own, whose close can fail.
TEST_F(IndexRebuildOnDiskTest, EveryFailureLeavesAWholeIndexUnderItsName) {
    const Entries before{7, 8, 9}, after{7, 0, 0, 8, 9}, older{1};
    auto prepare = [&] {
        testing::WriteIndex("AREAS.IDX", before);
        testing::WriteIndex("AREAS.BAK", older);
        faults.operations = 0;
        faults.log.clear();
    };
    faults.logging = true;
    prepare();
    std::uint16_t e = 3;
    InsertIndexEntries(files, 2, 2, e);
    const std::vector<testing::FileOperation> operations = faults.log;
    // The board lock's own operations come first: the area file that carries
    // it looked up and opened, or the directory's lock where there is none.
    long lockOps = 0;
    while (lockOps < static_cast<long>(operations.size()) &&
           (operations[static_cast<std::size_t>(lockOps)].path == "." ||
            operations[static_cast<std::size_t>(lockOps)].path == "AREAS.DAT"))
        ++lockOps;
    for (long failAt = 1; failAt <= static_cast<long>(operations.size()); ++failAt) {
        const testing::FileOp op = operations[static_cast<std::size_t>(failAt - 1)].op;
        SCOPED_TRACE("operation " + std::to_string(failAt) + " (" + testing::OpName(op) + ") fails");
        prepare();
        faults.FailAt(failAt);
        e = 3;
        Keys(1);
        bool fatal = false, done = false;
        try {
            done = InsertIndexEntries(files, 2, 2, e);
        } catch (const files::FatalExit&) {
            fatal = true;
        }
        if (!fatal && done) {
            // A look-up that failed (a name looked up in a directory that
            // cannot be listed is used as given), or the letting go of the
            // board lock.
            const testing::FileOperation& failed = operations[static_cast<std::size_t>(failAt - 1)];
            EXPECT_TRUE(op == testing::FileOp::kStatusOf || op == testing::FileOp::kList ||
                        (op == testing::FileOp::kClose && (failed.path == "." || failed.path == "AREAS.DAT")))
                << "no fatal error";
            script = platform::ScriptedKeys{};  // the box's key was not wanted
        }
        if (!fatal && !done) {
            EXPECT_LE(failAt, lockOps) << "refused without a fatal error only by the lock";
            EXPECT_NE(BoxText(keys.shots.back()).find(files::BoardLockFailedText()), std::string::npos);
            EXPECT_EQ(testing::ReadIndex("AREAS.IDX"), before);
        }
        faults.shouldFail = nullptr;
        const Entries now = testing::ReadIndex("AREAS.IDX");
        EXPECT_TRUE(now == before || now == after);
        const Entries backup = testing::ReadIndex("AREAS.BAK");
        EXPECT_TRUE(!testing::Exists("AREAS.BAK") || backup == before || backup == older);
        EXPECT_TRUE(testing::Temporaries().empty());
    }
}


TEST_F(IndexRebuildTest, FailureMessagesNameTheSpecFiles) {
    struct Case {
        testing::FileOp op;
        std::string name;  // the operations on a name holding this fail
        std::string message;
        long nth = 0;  // only this one of them; 0: all
    } cases[] = {
        {testing::FileOp::kErase, "AREAS.BAK", "Error: Cannot erase AREAS.BAK"},
        {testing::FileOp::kLink, "AREAS.IDX", "Error: Cannot rename AREAS.IDX to AREAS.BAK"},
        // A backup that cannot be opened is not erased: the index cannot take its name.
        {testing::FileOp::kOpen, "AREAS.BAK", "Error: Cannot rename AREAS.IDX to AREAS.BAK"},
        {testing::FileOp::kOpen, "AREAS.BAK", "Error: " + files::OpenFailureText() + " AREAS.BAK", 2},
        {testing::FileOp::kStatus, "AREAS.BAK", "Error: " + texts::SizeFailure() + " AREAS.BAK"},
        {testing::FileOp::kCreate, "$$$", "Error: " + files::CreateFailureText() + " AREAS.IDX"},
        {testing::FileOp::kRead, "AREAS.BAK", "Error: " + files::ReadFailureText() + " AREAS.BAK"},
        {testing::FileOp::kWrite, "$$$", "Error: " + files::WriteFailureText() + " AREAS.IDX"},
        {testing::FileOp::kFlush, "$$$", "Error: " + files::WriteFailureText() + " AREAS.IDX"},
        {testing::FileOp::kClose, "$$$", "Error: " + files::CloseFailureText() + " AREAS.IDX"},
        {testing::FileOp::kRename, "$$$", "Error: Cannot rename AREAS.$$$ to AREAS.IDX"},
        // The count taken under the board lock.
        {testing::FileOp::kOpen, "AREAS.IDX", "Error: " + files::OpenFailureText() + " AREAS.IDX"},
        {testing::FileOp::kStatus, "AREAS.IDX", "Error: " + texts::SizeFailure() + " AREAS.IDX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteIndex("AREAS.IDX", {7, 8, 9, 10});
        WriteIndex("AREAS.BAK", {1});
        faults.shouldFail = [&c, seen = 0L](const testing::FileOperation& o) mutable {
            if (o.op != c.op || o.path.find(c.name) == std::string::npos) return false;
            return ++seen == c.nth || c.nth == 0;
        };
        Keys(1);
        try {
            RemoveIndexEntries(files, 2, 1, 4);
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        faults.shouldFail = nullptr;
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{7, 8, 9, 10}));
    }
}

}  // namespace
}  // namespace af::maint
