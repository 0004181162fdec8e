#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "board_invariants.h"
#include "board_paths.h"
#include "files/board_change.h"
#include "maint/index_rebuild.h"
#include "maint/maint_texts.h"
#include "maint_test_support.h"
#include "whole_program_run.h"

namespace af::maint {
namespace {

using Entries = std::vector<std::uint16_t>;
using testing::Bytes;
using testing::CrashModel;
using testing::DiskState;
using testing::SimulatedFileSystem;

// An undo's outcome shown as the dialogs show one, and the entries of the
// index it put back into `entries`; true when it is done.
template <class Base>
class UndoShown : public Base {
protected:
    bool Restored(const RestoredIndex& restored, std::uint64_t& entries) {
        entries = restored.entries;
        return this->Shown(restored.outcome);
    }
};

class IndexRebuildTest : public UndoShown<testing::SimulatedMaintTest> {};
class IndexRebuildOnDiskTest : public UndoShown<testing::MaintTest> {};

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
        CountedIndex counted = CountIndex(files);
        EXPECT_EQ(counted.entries, c.before.size());
        if (c.insert) EXPECT_TRUE(Shown(InsertIndexEntries(files, c.p, c.n, counted)));
        else EXPECT_TRUE(Shown(RemoveIndexEntries(files, c.p, c.n, counted)));
        // The index the caller is left with is the one now on disk.
        EXPECT_EQ(counted, CountIndex(files));
        EXPECT_EQ(counted.entries, c.after.size());
        EXPECT_EQ(ReadIndex("AREAS.IDX"), c.after);
        EXPECT_EQ(disk.ReadFile("AREAS.IDX").size(), 2 * c.after.size());
        EXPECT_EQ(ReadIndex("AREAS.BAK"), c.before);
        EXPECT_TRUE(testing::Temporaries(disk).empty());
    }
}

TEST_F(IndexRebuildTest, SecondRebuildKeepsTheFirstResultAsBackup) {
    WriteIndex("AREAS.IDX", {7, 8, 9});
    CountedIndex counted = CountIndex(files);
    InsertIndexEntries(files, 2, 1, counted);
    RemoveIndexEntries(files, 1, 2, counted);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{8, 9}));
    EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 0, 8, 9}));
}

// The index the dialog checked P and N against is read again under the
// board lock: another copy may have changed it since, perhaps keeping its
// count (a removal and an insertion), perhaps its very bytes in another file.
TEST_F(IndexRebuildTest, AnIndexChangedSinceItWasCountedChangesNothingAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(SimulatedFileSystem&)> change;
    } cases[] = {
        {"one position more", [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({7, 8, 9, 0})); }},
        {"one position fewer", [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({7, 8})); }},
        {"a removal and an insertion: the same count",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({0, 8, 9})); }},
        {"the same bytes in a new file", [](SimulatedFileSystem& d) {
             d.WriteFile("NEW.IDX", testing::IndexBytes({7, 8, 9}));
             d.Rename("NEW.IDX", "AREAS.IDX");
         }},
    };
    for (const Case& c : cases)
        for (const bool insert : {true, false}) {
            SCOPED_TRACE(std::string(insert ? "insert, " : "remove, ") + c.what);
            WriteIndex("AREAS.IDX", {7, 8, 9});
            WriteIndex("AREAS.BAK", {1});
            CountedIndex counted = CountIndex(files);
            const CountedIndex seen = counted;
            c.change(disk);
            const Bytes changed = disk.ReadFile("AREAS.IDX");
            Keys(1);
            const bool done = Shown(insert ? InsertIndexEntries(files, 1, 1, counted)
                                           : RemoveIndexEntries(files, 1, 1, counted));
            EXPECT_FALSE(done);
            EXPECT_EQ(counted, seen);
            EXPECT_NE(BoxText(keys.shots.back()).find("AREAS.IDX was changed by another copy; nothing was done."),
                      std::string::npos);
            EXPECT_EQ(Beeps(), 1);
            console.tones.clear();
            EXPECT_EQ(disk.ReadFile("AREAS.IDX"), changed);
            EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1}));
        }
}

// The operations show nothing: a refusal is their outcome's, with its
// ending and each notice as its box says it, the beep on the first alone.
TEST_F(IndexRebuildTest, ARefusalIsTheOutcomesAndShowsNothing) {
    WriteIndex("AREAS.IDX", {7, 8, 9});
    CountedIndex counted = CountIndex(files);
    disk.WriteFile("AREAS.IDX", testing::IndexBytes({0, 8, 9}));
    const files::Outcome changed = InsertIndexEntries(files, 1, 1, counted);
    EXPECT_EQ(changed.ending, files::Ending::kRefused);
    ASSERT_EQ(changed.notices.size(), 1u);
    EXPECT_EQ(changed.notices[0].text, "AREAS.IDX was changed by another copy; nothing was done.");
    EXPECT_TRUE(changed.notices[0].beep);

    disk.WriteFile("AREAS.DAT", Bytes(9 * 224, 0x41));
    WriteIndex("AREAS.IDX", {1, 2, 3, 4});
    WriteIndex("AREAS.BAK", {1, 2});
    const RestoredIndex undo = RestoreIndexBackup(files, false);
    EXPECT_EQ(undo.outcome.ending, files::Ending::kRefused);
    ASSERT_EQ(undo.outcome.notices.size(), 3u);
    EXPECT_EQ(undo.outcome.notices[1].text, "3 4");
    EXPECT_TRUE(undo.outcome.notices[0].beep);
    EXPECT_FALSE(undo.outcome.notices[1].beep || undo.outcome.notices[2].beep);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4}));

    EXPECT_TRUE(keys.shots.empty());
    EXPECT_EQ(Beeps(), 0);
}

// An index of an odd size is one a rebuild was stopped in the middle of
// writing where it stood (the backup then holds the index whole): it is
// never backed up over that backup, and undo is the way back.
TEST_F(IndexRebuildTest, AHalfWrittenIndexIsNeitherBackedUpNorRebuilt) {
    for (const bool closed : {false, true})
        for (const bool insert : {true, false}) {
            SCOPED_TRACE(std::string(insert ? "insert" : "remove") + (closed ? ", in place" : ""));
            disk.SetDirectoryMode(".", 0755);
            const Bytes half{7, 0, 8, 0, 0x55};
            WriteBoardFile("AREAS.IDX", half);
            WriteIndex("AREAS.BAK", {7, 8, 9});
            if (closed) disk.SetDirectoryMode(".", 0555);
            CountedIndex counted = CountIndex(files);
            EXPECT_EQ(counted.entries, 2u);
            Keys(1);
            EXPECT_FALSE(Shown(insert ? InsertIndexEntries(files, 1, 1, counted)
                                      : RemoveIndexEntries(files, 1, 1, counted)));
            EXPECT_EQ(BoxText(keys.shots.back()).find("AREAS.IDX was left half-written; undo puts AREAS.BAK back."),
                      BoxText(keys.shots.back()).find("AREAS.IDX"));
            EXPECT_EQ(disk.ReadFile("AREAS.IDX"), half);
            EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 8, 9}));
            EXPECT_TRUE(testing::Temporaries(disk).empty());
        }
    disk.SetDirectoryMode(".", 0755);
}

// A rebuild stopped between giving the index its backup's name and renaming
// the new one over it leaves the two names on one file. Renamed, the rebuild
// then has its backup already (nothing is erased that is the index itself);
// written in place, it would write both at once, and refuses.
TEST_F(IndexRebuildTest, AnIndexThatIsItsOwnBackup) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "in place" : "renamed");
        disk.SetDirectoryMode(".", 0755);
        for (const char* name : {"AREAS.BAK", "AREAS.IDX"})
            if (disk.Exists(name)) disk.Erase(name);
        WriteIndex("AREAS.IDX", {7, 8, 9});
        disk.Link("AREAS.IDX", "AREAS.BAK");
        if (closed) disk.SetDirectoryMode(".", 0555);
        CountedIndex counted = CountIndex(files);
        Keys(1);
        const bool done = Shown(InsertIndexEntries(files, 2, 1, counted));
        EXPECT_EQ(done, !closed);
        EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 8, 9}));
        EXPECT_EQ(ReadIndex("AREAS.IDX"), closed ? (Entries{7, 8, 9}) : (Entries{7, 0, 8, 9}));
        if (closed) {
            EXPECT_EQ(BoxText(keys.shots.back()).find("AREAS.BAK is AREAS.IDX itself (one file); nothing was done."),
                      BoxText(keys.shots.back()).find("AREAS.BAK"));
        }
        EXPECT_TRUE(testing::Temporaries(disk).empty());
    }
    disk.SetDirectoryMode(".", 0755);
}

// Written where it stands, an index keeps an odd size from before its first
// byte changes until the last is flushed: at every power-cut state of the
// rewrite, an even-sized AREAS.IDX is the old index or the new one, whole.
TEST_F(IndexRebuildTest, InPlaceEveryEvenSizedStateIsAWholeIndex) {
    const Entries before{7, 8, 9, 10, 11}, after{7, 0, 0, 8, 9, 10, 11}, older{1, 2};
    WriteIndex("AREAS.IDX", before);
    WriteIndex("AREAS.BAK", older);
    disk.SetDirectoryMode(".", 0555);
    long states = 0, marked = 0;
    faults.shouldFail = [&](const testing::FileOperation&) {
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering})
            for (const DiskState& state : disk.CrashStates(model)) {
                ++states;
                const Bytes& idx = state.files.at("AREAS.IDX").bytes;
                const Bytes& bak = state.files.at("AREAS.BAK").bytes;
                const bool idxWhole = idx == testing::IndexBytes(before) || idx == testing::IndexBytes(after);
                const bool bakWhole = bak == testing::IndexBytes(before) || bak == testing::IndexBytes(older);
                if (idx.size() % 2 != 0 || bak.size() % 2 != 0) ++marked;
                EXPECT_TRUE(idx.size() % 2 != 0 || idxWhole) << idx.size() << " bytes";
                EXPECT_TRUE(bak.size() % 2 != 0 || bakWhole) << bak.size() << " bytes";
                EXPECT_TRUE(idxWhole || bakWhole);
            }
        return false;
    };
    CountedIndex counted = CountIndex(files);
    EXPECT_TRUE(Shown(InsertIndexEntries(files, 2, 2, counted)));
    faults.shouldFail = nullptr;
    disk.SetDirectoryMode(".", 0755);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), after);
    EXPECT_EQ(ReadIndex("AREAS.BAK"), before);
    EXPECT_GT(marked, 0);
    std::printf("[ in place ] %ld states, %ld with a half-written mark\n", states, marked);
}

TEST_F(IndexRebuildTest, LargeIndexIsCopiedWhole) {
    Entries before(40000);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint16_t>(i + 1);
    WriteIndex("AREAS.IDX", before);
    CountedIndex counted = CountIndex(files);
    RemoveIndexEntries(files, 20000, 17000, counted);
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
    CountedIndex counted;
    auto prepare = [&] {
        testing::WriteIndex("AREAS.IDX", before);
        testing::WriteIndex("AREAS.BAK", older);
        counted = CountIndex(files);
        faults.operations = 0;
        faults.log.clear();
    };
    faults.logging = true;
    prepare();
    InsertIndexEntries(files, 2, 2, counted);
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
        Keys(1);
        bool fatal = false, done = false;
        try {
            done = Shown(InsertIndexEntries(files, 2, 2, counted));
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
            script = testing::ScriptedKeys{};  // the box's key was not wanted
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


TEST_F(IndexRebuildTest, FailureMessagesNameTheBoardsFiles) {
    struct Case {
        testing::FileOp op;
        std::string name;  // the operations on a name holding this fail
        std::string message;
        long nth = 0;  // only this one of them; 0: all
    } cases[] = {
        {testing::FileOp::kLink, "AREAS.IDX", "Error: Cannot rename AREAS.IDX to AREAS.BAK"},
        // A backup that cannot be opened is not erased: the index cannot take its name.
        {testing::FileOp::kOpen, "AREAS.BAK", "Error: Cannot rename AREAS.IDX to AREAS.BAK"},
        {testing::FileOp::kCreate, "$$$", "Error: " + files::CreateFailureText() + " AREAS.IDX"},
        {testing::FileOp::kRead, "AREAS.IDX", "Error: " + files::ReadFailureText() + " AREAS.IDX"},
        {testing::FileOp::kWrite, "$$$", "Error: " + files::WriteFailureText() + " AREAS.IDX"},
        {testing::FileOp::kFlush, "$$$", "Error: " + files::WriteFailureText() + " AREAS.IDX"},
        {testing::FileOp::kClose, "$$$", "Error: " + files::CloseFailureText() + " AREAS.IDX"},
        // The second name of the index over the older backup, then the new index over the index.
        {testing::FileOp::kRename, "$$$", "Error: Cannot rename AREAS.IDX to AREAS.BAK", 1},
        {testing::FileOp::kRename, "$$$", "Error: Cannot rename AREAS.$$$ to AREAS.IDX", 2},
        {testing::FileOp::kFlushDirectory, "", "Error: " + files::WriteFailureText() + " AREAS.BAK", 1},
        {testing::FileOp::kFlushDirectory, "", "Error: " + files::WriteFailureText() + " AREAS.IDX", 2},
        // The count taken under the board lock.
        {testing::FileOp::kOpen, "AREAS.IDX", "Error: " + files::OpenFailureText() + " AREAS.IDX"},
        {testing::FileOp::kStatus, "AREAS.IDX", "Error: " + texts::SizeFailure() + " AREAS.IDX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteIndex("AREAS.IDX", {7, 8, 9, 10});
        WriteIndex("AREAS.BAK", {1});
        CountedIndex counted = CountIndex(files);
        faults.shouldFail = [&c, seen = 0L](const testing::FileOperation& o) mutable {
            if (o.op != c.op || o.path.find(c.name) == std::string::npos) return false;
            return ++seen == c.nth || c.nth == 0;
        };
        Keys(1);
        try {
            RemoveIndexEntries(files, 2, 1, counted);
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        faults.shouldFail = nullptr;
        // The flush after the rename: the new index stands, but is not known to be on disk.
        const bool renamed = c.op == testing::FileOp::kFlushDirectory && c.nth == 2;
        EXPECT_EQ(ReadIndex("AREAS.IDX"), renamed ? (Entries{7, 9, 10}) : (Entries{7, 8, 9, 10}));
        EXPECT_TRUE(testing::Temporaries(disk).empty());
    }
}


namespace undo {

using testing::FileOp;
using testing::FileOperation;

// How an undo finds the file system: able to swap two names in one step,
// not able to, or in a directory that takes no new name.
enum class Way { kExchange, kSecondNames, kInPlace };
const char* NameOf(Way way) {
    return way == Way::kExchange ? "swapped in one step" : way == Way::kSecondNames ? "through second names" : "in place";
}
int Denial(Way way, const FileOperation& o) {
    if (way == Way::kSecondNames) return o.op == FileOp::kExchange ? EINVAL : 0;
    return way == Way::kInPlace ? RefusedWhereNamesAreFixed(o) : 0;
}

const Entries kIndex{1, 0, 2, 3}, kBackup{1, 2, 3, 0};

// Nine records, so that every number either index names is one.
Bytes NineRecords() { return Bytes(9 * 224, 0x41); }

}  // namespace undo

// The two files swap names (or, in place, contents): the index put back,
// the one it replaced as the backup, the index's mode kept, no file left
// behind; and a second undo redoes.
TEST_F(IndexRebuildTest, UndoSwapsTheIndexAndItsBackupAndASecondUndoRedoes) {
    using namespace undo;
    for (const Way way : {Way::kExchange, Way::kSecondNames, Way::kInPlace}) {
        SCOPED_TRACE(NameOf(way));
        faults.denies = [way](const FileOperation& o) { return Denial(way, o); };
        disk.WriteFile("AREAS.DAT", NineRecords());
        disk.WriteFile("AREAS.IDX", testing::IndexBytes(kIndex), testing::Durability::kDurable, 0640);
        disk.WriteFile("AREAS.BAK", testing::IndexBytes(kBackup), testing::Durability::kDurable, 0600);
        for (const bool second : {false, true}) {
            std::uint64_t entries = 0;
            EXPECT_TRUE(Restored(RestoreIndexBackup(files, false), entries));
            EXPECT_EQ(entries, 4u);
            EXPECT_EQ(ReadIndex("AREAS.IDX"), second ? kIndex : kBackup);
            EXPECT_EQ(ReadIndex("AREAS.BAK"), second ? kBackup : kIndex);
            EXPECT_EQ(disk.CurrentState().files.at("AREAS.IDX").mode, 0640u);
            EXPECT_TRUE(testing::Temporaries(disk).empty());
            EXPECT_TRUE(disk.CurrentState().hardLinks.empty());
        }
        faults.denies = nullptr;
    }
}

// A symbolic link at AREAS.IDX stays; the file it leads to is swapped with
// the backup beside the board, whatever the way.
TEST_F(IndexRebuildTest, UndoSwapsTheFileALinkLeadsTo) {
    using namespace undo;
    for (const Way way : {Way::kExchange, Way::kSecondNames}) {
        SCOPED_TRACE(NameOf(way));
        faults.denies = [way](const FileOperation& o) { return Denial(way, o); };
        disk.MakeDirectory("shared");
        disk.WriteFile("shared/AREAS.IDX", testing::IndexBytes(kIndex));
        if (!disk.Exists("AREAS.IDX")) disk.MakeSymlink("shared/AREAS.IDX", "AREAS.IDX");
        WriteIndex("AREAS.BAK", kBackup);
        std::uint64_t entries = 0;
        EXPECT_TRUE(Restored(RestoreIndexBackup(files, false), entries));
        EXPECT_EQ(disk.CurrentState().symlinks.at("AREAS.IDX"), "shared/AREAS.IDX");
        EXPECT_EQ(ReadIndex("shared/AREAS.IDX"), kBackup);
        EXPECT_EQ(ReadIndex("AREAS.BAK"), kIndex);
        EXPECT_TRUE(testing::Temporaries(disk).empty());
        EXPECT_TRUE(disk.NamesIn("shared") == std::vector<std::string>{"AREAS.IDX"});
        faults.denies = nullptr;
    }
}

// An undo refuses, having changed nothing, where it would lose what it
// should keep or put back what is not a whole index; forced, it puts back
// a backup that leaves records with no position.
TEST_F(IndexRebuildTest, UndoRefusesWhatItCannotPutBackWhole) {
    using namespace undo;
    struct Case {
        const char* what;
        std::function<void(SimulatedFileSystem&)> board;
        bool force;
        std::vector<std::string> boxes;  // empty: done
    } cases[] = {
        {"a backup left half-written",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.BAK", Bytes{1, 0, 2, 0, 3}); }, true,
         {"AREAS.BAK was left half-written; nothing was done."}},
        {"a backup that is the index itself",
         [](SimulatedFileSystem& d) {
             d.Erase("AREAS.BAK");
             d.Link("AREAS.IDX", "AREAS.BAK");
         },
         true, {"AREAS.BAK is AREAS.IDX itself (one file); nothing was done."}},
        {"no backup", [](SimulatedFileSystem& d) { d.Erase("AREAS.BAK"); }, true,
         {"AREAS.BAK is missing: there is no earlier index to put back."}},
        {"areas made since the backup",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({1, 2, 3, 4, 0, 5, 9, 12})); },
         false,
         {"Undo would leave 3 records of AREAS.DAT with no position:", "4 5 9",
          "Nothing was done; undo --force puts AREAS.BAK back all the same."}},
        {"one of them",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({1, 2, 3, 9})); }, false,
         {"Undo would leave 1 record of AREAS.DAT with no position:", "9",
          "Nothing was done; undo --force puts AREAS.BAK back all the same."}},
        {"more than ten of them",
         [](SimulatedFileSystem& d) {
             Entries many;
             for (std::uint16_t r = 1; r <= 40; ++r) many.push_back(r);
             d.WriteFile("AREAS.IDX", testing::IndexBytes(many));
             d.WriteFile("AREAS.DAT", Bytes(30 * 224, 0x41));
         },
         false,
         {"Undo would leave 27 records of AREAS.DAT with no position:", "4 5 6 7 8 9 10 11 12 13 and 17 more",
          "Nothing was done; undo --force puts AREAS.BAK back all the same."}},
        {"an index left half-written, naming what the backup does not",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", Bytes{1, 0, 9, 0, 8}); }, false, {}},
        {"areas made since the backup, forced",
         [](SimulatedFileSystem& d) { d.WriteFile("AREAS.IDX", testing::IndexBytes({1, 2, 3, 4})); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Restart(DiskState{});
        disk.WriteFile("AREAS.DAT", NineRecords());
        WriteIndex("AREAS.IDX", kIndex);
        WriteIndex("AREAS.BAK", kBackup);
        c.board(disk);
        const DiskState before = disk.CurrentState();
        keys.shots.clear();
        Keys(static_cast<int>(c.boxes.size()));
        std::uint64_t entries = 0;
        const bool done = Restored(RestoreIndexBackup(files, c.force), entries);
        EXPECT_EQ(done, c.boxes.empty());
        ASSERT_EQ(keys.shots.size(), c.boxes.size());
        for (std::size_t k = 0; k < c.boxes.size(); ++k)
            EXPECT_NE(BoxText(keys.shots[k]).find(c.boxes[k]), std::string::npos) << BoxText(keys.shots[k]);
        if (!done) {
            EXPECT_EQ(disk.CurrentState(), before);
        } else {
            EXPECT_EQ(ReadIndex("AREAS.IDX"), kBackup);
        }
    }
}

// Every file operation of an undo fails in turn, once and for good, on the
// real disk and in each way: the index it puts back stands at every stop
// under AREAS.IDX or AREAS.BAK, each name holds one of the two indexes (or,
// in place, one marked half-written beside a whole one), and a second name
// stays only where it holds the only copy of the index replaced.
TEST_F(IndexRebuildOnDiskTest, EveryFailureOfAnUndoKeepsTheIndexItPutsBack) {
    using namespace undo;
    const Bytes index = testing::IndexBytes(kIndex), backup = testing::IndexBytes(kBackup);
    const auto prepare = [&] {
        for (const std::string& name : testing::Temporaries()) std::filesystem::remove(name);
        testing::WriteBytes("AREAS.DAT", NineRecords());
        testing::WriteBytes("AREAS.IDX", index);
        testing::WriteBytes("AREAS.BAK", backup);
        faults.operations = 0;
        faults.log.clear();
    };
    for (const Way way : {Way::kExchange, Way::kSecondNames, Way::kInPlace}) {
        faults.denies = [way](const FileOperation& o) { return Denial(way, o); };
        faults.logging = true;
        prepare();
        std::uint64_t entries = 0;
        ASSERT_TRUE(Restored(RestoreIndexBackup(files, false), entries));
        const long operations = static_cast<long>(faults.log.size());
        faults.logging = false;
        long points = 0;
        for (long failAt = 1; failAt <= operations; ++failAt)
            for (const bool forGood : {false, true}) {
                SCOPED_TRACE(std::string(NameOf(way)) + ": operation " + std::to_string(failAt) +
                             (forGood ? " and all after it fail" : " fails"));
                prepare();
                faults.FailAt(failAt, forGood);
                Keys(3);
                bool done = false;
                try {
                    done = Restored(RestoreIndexBackup(files, false), entries);
                } catch (const files::FatalExit&) {
                }
                faults.shouldFail = nullptr;
                ++points;
                const Bytes idx = testing::ReadBytes("AREAS.IDX"), bak = testing::ReadBytes("AREAS.BAK");
                // Only what was done is reported as done (a failed look-up is
                // no failure: the name is then used as given).
                if (done) {
                    EXPECT_TRUE(idx == backup && bak == index) << "reported as done";
                }
                EXPECT_TRUE(idx == backup || bak == backup) << "the index put back is lost";
                const auto oneOfThem = [&](const Bytes& b) {
                    return b == index || b == backup || (way == Way::kInPlace && b.size() % 2 != 0);
                };
                EXPECT_TRUE(oneOfThem(idx)) << idx.size() << " bytes in AREAS.IDX";
                EXPECT_TRUE(oneOfThem(bak)) << bak.size() << " bytes in AREAS.BAK";
                // A failure for good stops the clean-up too: what it leaves is one of the two.
                for (const std::string& name : testing::Temporaries()) {
                    const Bytes kept = testing::ReadBytes(name);
                    EXPECT_TRUE((kept == index && idx != index && bak != index) || (forGood && (kept == backup || kept == index)))
                        << name;
                }
                script = testing::ScriptedKeys{};
                if (::testing::Test::HasFailure()) return;
            }
        std::printf("[ faults   ] undo %s: %ld operations, %ld runs\n", NameOf(way), operations, points);
        faults.denies = nullptr;
    }
}


// A second name that differs only in case (areas.bak beside AREAS.BAK, as
// another program may make one) stops a rebuild with both names when it is
// there as the change begins, and leaves no file of its own behind: however
// often it is tried. The change lists the directory once, as it takes the
// board lock: a name planted while it runs is refused by the next operation,
// and the change itself leaves both files whole.
TEST_F(IndexRebuildTest, ACaseClashStopsARebuildAndLeavesNoTemporaryFile) {
    for (const char* plantedAfter : {"before", "the new file is made"})
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(std::string("planted ") + plantedAfter + ", attempt " + std::to_string(attempt + 1));
            disk.Restart(DiskState{});
            WriteIndex("AREAS.IDX", {7, 8, 9});
            WriteIndex("AREAS.BAK", {1});
            CountedIndex counted = CountIndex(files);
            const bool early = std::string(plantedAfter) == "before";
            if (early) disk.WriteFile("areas.bak", testing::IndexBytes({2}));
            faults.afterOp = [&](const testing::FileOperation& o) {
                if (!early && o.op == testing::FileOp::kCreate && !disk.Exists("areas.bak"))
                    disk.WriteFile("areas.bak", testing::IndexBytes({2}));
            };
            Keys(1);
            bool refused = false;
            try {
                InsertIndexEntries(files, 1, 1, counted);
            } catch (const files::FatalExit& e) {
                refused = true;
                EXPECT_NE(std::string(e.what()).find("AREAS.BAK and areas.bak"), std::string::npos) << e.what();
            }
            faults.afterOp = nullptr;
            EXPECT_TRUE(testing::Temporaries(disk).empty());
            EXPECT_EQ(disk.ReadFile("areas.bak"), testing::IndexBytes({2}));
            if (early) {
                EXPECT_TRUE(refused);
                EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{7, 8, 9}));
                EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{1}));
                continue;
            }
            EXPECT_FALSE(refused);
            EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{0, 7, 8, 9}));
            EXPECT_EQ(ReadIndex("AREAS.BAK"), (Entries{7, 8, 9}));
            try {
                files.FileExists("AREAS.BAK");
                ADD_FAILURE() << "the next operation did not refuse the clash";
            } catch (const files::FatalExit& e) {
                EXPECT_NE(std::string(e.what()).find("and areas.bak"), std::string::npos) << e.what();
            }
        }
}

// The insert command once its rename stands: a name that differs only in
// case appearing after it (another program's areas.idx) does not turn the
// finished change into a failure; the count it reports is the one written.
TEST(IndexCommands, AChangeThatStandsIsReportedDoneWhateverAppearsAfter) {
    testing::BoardFiles board = testing::MakeBoard();
    testing::SimulatedBoardProgram program(board.ToDisk());
    program.faults.afterOp = [&](const testing::FileOperation& o) {
        if (o.op == testing::FileOp::kRename && o.path.find("$$$") != std::string::npos &&
            !program.disk.Exists("areas.idx"))
            program.disk.WriteFile("areas.idx", testing::IndexBytes({9}));
    };
    // Twice: the first rename gives the index its backup's name.
    testing::Script insert;
    insert.command = {"insert", "1", "2"};
    const testing::RunResult run = program.Run(insert);
    ASSERT_TRUE(run.returned) << run.escaped;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Boxes(), (std::vector<std::string>{"The empty positions are in; the old index is in AREAS.BAK.",
                                                     "AREAS.IDX now has 9 positions."}));
    EXPECT_EQ(program.disk.ReadFile("AREAS.IDX"), testing::IndexBytes({0, 0, 1, 2, 0, 3, 4, 0, 5}));
}


// AREAS.IDX a symbolic link to a file on another file system (a tmpfs under
// /dev/shm beside the disk): no second name can be made across the two. The
// backup is a flushed copy beside the board, renamed over the old one, so
// AREAS.BAK is never missing; the new index is made beside the file the link
// leads to, and the link stays. Undo swaps the two through copies likewise.
TEST_F(IndexRebuildOnDiskTest, AnIndexOnAnotherFileSystemIsRebuiltAndUndone) {
    namespace fsys = std::filesystem;
    std::error_code ec;
    const fsys::path elsewhere = fsys::path("/dev/shm") / ("areaforge-" + std::to_string(::getpid()));
    fsys::create_directory(elsewhere, ec);
    struct stat here {}, there {};
    if (ec || ::stat(".", &here) != 0 || ::stat(elsewhere.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        fsys::remove_all(elsewhere, ec);
        GTEST_SKIP() << "no second file system under /dev/shm";
    }
    const std::string target = (elsewhere / "AREAS.IDX").string();
    testing::WriteIndex(target, {7, 8, 9});
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fsys::create_symlink(target, "AREAS.IDX");
    testing::WriteIndex("AREAS.BAK", {1});
    testing::WriteBytes("AREAS.DAT", Bytes(9 * 224, 0x41));
    // At every operation both names lead to a whole index.
    faults.shouldFail = [&](const testing::FileOperation&) {
        EXPECT_TRUE(fsys::exists("AREAS.BAK"));
        EXPECT_TRUE(fsys::exists(target));
        return false;
    };
    CountedIndex counted = CountIndex(files);
    ASSERT_TRUE(Shown(InsertIndexEntries(files, 2, 1, counted)));
    EXPECT_TRUE(fsys::is_symlink("AREAS.IDX"));
    EXPECT_EQ(testing::ReadIndex(target), (Entries{7, 0, 8, 9}));
    EXPECT_EQ(testing::ReadIndex("AREAS.BAK"), (Entries{7, 8, 9}));
    EXPECT_TRUE(testing::Temporaries().empty());
    EXPECT_TRUE(testing::Temporaries(elsewhere.string()).empty());

    std::uint64_t entries = 0;
    ASSERT_TRUE(Restored(RestoreIndexBackup(files, false), entries));
    faults.shouldFail = nullptr;
    EXPECT_TRUE(fsys::is_symlink("AREAS.IDX"));
    EXPECT_EQ(testing::ReadIndex(target), (Entries{7, 8, 9}));
    EXPECT_EQ(testing::ReadIndex("AREAS.BAK"), (Entries{7, 0, 8, 9}));
    // The copies are as the index's file was.
    for (const std::string& name : {target, std::string("AREAS.BAK")}) {
        struct stat status {};
        ASSERT_EQ(::stat(name.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
    }
    EXPECT_TRUE(testing::Temporaries().empty());
    EXPECT_TRUE(testing::Temporaries(elsewhere.string()).empty());
    fsys::remove_all(elsewhere, ec);
}

}  // namespace
}  // namespace af::maint
