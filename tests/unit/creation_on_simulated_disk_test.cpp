// Area creation on the simulated disk, where a full disk, a failed write or
// a failed flush stops it: every record that stays is indexed, every entry
// names a record that a power cut would leave in place, and the box says
// how many areas were made.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "board_invariants.h"
#include "board_writer.h"
#include "faulty_file_system.h"
#include "maint/create_areas.h"
#include "maint_test_support.h"
#include "simulated_file_system.h"

namespace af::maint {
namespace {

using testing::Bytes;
using testing::CrashModel;
using testing::DiskState;
using testing::FileOp;
using Entries = std::vector<std::uint16_t>;

constexpr std::size_t kRecord = area::kAreaRecordSize;

std::string AreaName(std::size_t k) { return "Area " + std::to_string(k); }

const Bytes* FileIn(const DiskState& state, const std::string& name) {
    const auto it = state.files.find(name);
    return it == state.files.end() ? nullptr : &it->second.bytes;
}

class CreationOnSimulatedDisk : public ::testing::Test {
protected:
    CreationOnSimulatedDisk() { tk.ScreenInit(); }

    // A board of two records and an index naming them in reverse.
    void OldBoard() {
        disk.WriteFile("AREAS.DAT", Bytes(2 * kRecord, 0x5A));
        disk.WriteFile("AREAS.IDX", testing::IndexBytes({2, 1}));
    }

    // Runs creation over `matching` definitions of group A, each with
    // another definition of group B after it, on a disk with `freeBytes`
    // left when given; boxes get their keys.
    void Run(std::size_t matching, std::optional<std::uint64_t> freeBytes = std::nullopt) {
        board::SourceConfigImage image;
        for (std::size_t k = 0; k < matching; ++k) {
            image.areas.push_back(board::AreaDef::Make(AreaName(k), "C:\\JAM\\A" + std::to_string(k), "", 0, 3));
            image.areas.push_back(board::AreaDef::Make("Other", "C:\\JAM\\B", "", 1, 3));
        }
        disk.WriteFile("SOURCE.CFG", image.Bytes());
        if (freeBytes) disk.SetFreeSpace(*freeBytes);
        for (int i = 0; i < 8; ++i) script.Char(' ');
        const CreationRequest request{"SOURCE.CFG", "SOURCE.CFG", static_cast<std::uint32_t>(image.AreaDefsOffset()),
                                      1, 0};
        CreateAreas(files, request, global, spinner);
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shot : keys.shots) {
            // The text line of the box, without its frame and the cells beside it.
            const std::string row = shot.Row(11);
            const std::string around(" \xBA\0", 3);
            const auto first = row.find_first_not_of(around);
            const auto last = row.find_last_not_of(around);
            texts.push_back(first == std::string::npos ? "" : row.substr(first, last - first + 1));
        }
        return texts;
    }

    Entries IndexNow() const { return testing::IndexEntries(disk.ReadFile("AREAS.IDX")); }
    std::size_t RecordsNow() const { return disk.ReadFile("AREAS.DAT").size() / kRecord; }

    // True when, in every state a power cut now could leave, every entry
    // names a record that is there as creation wrote it.
    ::testing::AssertionResult EveryEntryNamesADurableRecord() const {
        const DiskState now = disk.CurrentState();
        const Bytes* written = FileIn(now, "AREAS.DAT");
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
            for (const DiskState& state : disk.CrashStates(model)) {
                const Bytes* dat = FileIn(state, "AREAS.DAT");
                const Bytes* idx = FileIn(state, "AREAS.IDX");
                if (idx == nullptr) continue;
                for (const std::uint16_t entry : testing::IndexEntries(*idx)) {
                    if (entry == 0) continue;
                    const std::size_t end = entry * kRecord;
                    const bool there = dat != nullptr && written != nullptr && dat->size() >= end &&
                                       written->size() >= end &&
                                       std::equal(dat->begin() + static_cast<std::ptrdiff_t>(end - kRecord),
                                                  dat->begin() + static_cast<std::ptrdiff_t>(end),
                                                  written->begin() + static_cast<std::ptrdiff_t>(end - kRecord));
                    if (!there)
                        return ::testing::AssertionFailure()
                               << (model == CrashModel::kOrdered ? "ordered" : "reordering") << ": entry " << entry
                               << " names a record that is not on disk (" << (dat ? dat->size() / kRecord : 0)
                               << " records)";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    testing::SimulatedFileSystem disk;
    testing::FaultyFileSystem faults{disk};
    platform::FileServices fs{faults};
    platform::MemoryConsole console;
    platform::ScriptedKeys script;
    testing::RecordingKeys keys{script, console};
    screen::Toolkit tk{console, keys};
    files::FileConventions files{tk, fs};
    area::AreaRecord global;
    screen::Spinner spinner;
};

TEST_F(CreationOnSimulatedDisk, CompletionBoxSaysHowManyAreasWereMade) {
    for (const std::size_t matching : {0u, 1u, 3u}) {
        SCOPED_TRACE(matching);
        keys.shots.clear();
        OldBoard();
        Run(matching);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes().back(), "The message areas have been created: " + std::to_string(matching) + ".");
        EXPECT_EQ(IndexNow().size(), 2 + matching);
    }
}

// A write of the AreaFile fails half-way: the whole records that reached it
// are flushed after the cut before any entry names them.
TEST_F(CreationOnSimulatedDisk, WriteFailureIndexesOnlyRecordsFlushedAfterTheCut) {
    OldBoard();
    faults.fault = {EIO, true};
    faults.FailNth(FileOp::kWrite, 1, "AREAS.DAT");
    Run(10);
    EXPECT_EQ(RecordsNow(), 7u);
    EXPECT_EQ(IndexNow(), (Entries{2, 1, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(EveryEntryNamesADurableRecord());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error Cannot write AREAS.DAT",
                                                 "Creation stopped; the areas made before it are in place: 5."}));
}

// A flush of the AreaFile fails: none of the records it should have put on
// disk is known to be there, so none gets an entry.
TEST_F(CreationOnSimulatedDisk, FlushFailureOfTheAreaFileIndexesNoneOfItsRecords) {
    OldBoard();
    faults.FailNth(FileOp::kFlush, 1, "AREAS.DAT");
    Run(10);
    EXPECT_EQ(IndexNow(), (Entries{2, 1}));
    EXPECT_EQ(RecordsNow(), 2u);
    EXPECT_TRUE(EveryEntryNamesADurableRecord());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error Cannot write AREAS.DAT",
                                                 "Creation stopped; the areas made before it are in place: 0."}));
}

// The disk fills up during creation: the index space was taken first, so
// every record that stays in the AreaFile has its entry.
TEST_F(CreationOnSimulatedDisk, FullDiskStopsCreationWithEveryRecordThatRemainsIndexed) {
    struct Case {
        const char* what;
        std::uint64_t freeBytes;
        bool someMade;
        const char* firstBox;
    } cases[] = {
        {"room for whole records only", 4 * kRecord, true, "Error Cannot write AREAS.DAT"},
        {"room for records and part of one", 4 * kRecord + 100, true, "Error Cannot write AREAS.DAT"},
        {"room for part of one entry", 1, false, "Error Cannot write AREAS.IDX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        disk.SetCapacity(std::nullopt);
        OldBoard();
        Run(10, c.freeBytes);
        const std::size_t made = RecordsNow() - 2;
        EXPECT_EQ(disk.ReadFile("AREAS.DAT").size() % kRecord, 0u);
        Entries want{2, 1};
        for (std::size_t k = 0; k < made; ++k) want.push_back(static_cast<std::uint16_t>(3 + k));
        EXPECT_EQ(IndexNow(), want);
        EXPECT_EQ(made > 0, c.someMade) << made;
        EXPECT_TRUE(EveryEntryNamesADurableRecord());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{c.firstBox, "Creation stopped; the areas made before it are in "
                                                                 "place: " + std::to_string(made) + "."}));
    }
}

// On a new board both files, and their names in the directory, are on disk
// before the first record is written; at no moment could a power cut leave
// AREAS.DAT without AREAS.IDX, which every later run would refuse.
TEST_F(CreationOnSimulatedDisk, NewBoardFilesAreOnDiskBeforeTheFirstRecord) {
    std::string firstRecordWritten;
    std::string datWithoutIdx;
    faults.shouldFail = [&](const testing::FileOperation& o) {
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering})
            for (const DiskState& state : disk.CrashStates(model))
                if (datWithoutIdx.empty() && FileIn(state, "AREAS.DAT") && !FileIn(state, "AREAS.IDX"))
                    datWithoutIdx = "before operation " + std::to_string(o.number) + " (" + testing::OpName(o.op) + ")";
        if (o.op == FileOp::kWrite && o.path == "AREAS.DAT" && firstRecordWritten.empty()) {
            const DiskState durable = disk.DurableState();
            firstRecordWritten = std::string(FileIn(durable, "AREAS.DAT") ? "AREAS.DAT" : "-") + " " +
                                 (FileIn(durable, "AREAS.IDX") ? "AREAS.IDX" : "-");
        }
        return false;
    };
    Run(3);
    EXPECT_EQ(firstRecordWritten, "AREAS.DAT AREAS.IDX");
    EXPECT_EQ(datWithoutIdx, "");
    EXPECT_EQ(IndexNow(), (Entries{1, 2, 3}));
    EXPECT_EQ(disk.UnflushedChanges(), 0u);
}

}  // namespace
}  // namespace af::maint
