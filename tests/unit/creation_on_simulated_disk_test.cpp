// Area creation on the simulated disk, where a full disk, a failed write or
// a failed flush stops it: every record that stays is indexed, every entry
// names a record that a power cut would leave in place, and the box says
// how many areas were made.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "area/notice_boxes.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "board_writer.h"
#include "faulty_file_system.h"
#include "cli/commands.h"
#include "frame/menu_actions.h"
#include "maint/create_areas.h"
#include "maint_test_support.h"
#include "map_environment.h"
#include "platform/environment.h"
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

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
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
        board_writer::SourceConfigImage image;
        for (std::size_t k = 0; k < matching; ++k) {
            image.areas.push_back(board_writer::AreaDef::Make(AreaName(k), "C:\\JAM\\A" + std::to_string(k), "", 0, 3));
            image.areas.push_back(board_writer::AreaDef::Make("Other", "C:\\JAM\\B", "", 1, 3));
        }
        disk.WriteFile("SOURCE.CFG", image.Bytes());
        if (freeBytes) disk.SetFreeSpace(*freeBytes);
        for (int i = 0; i < 8; ++i) script.Char(' ');
        const CreationRequest request{"SOURCE.CFG", "SOURCE.CFG", static_cast<std::uint32_t>(image.AreaDefsOffset()),
                                      1, 0, {}, batch};
        frame::CreateAreasOnScreen(files, tk, request, global, spinner);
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
    // The messages of the failures kept since causesBefore, in order.
    std::vector<std::string> Causes() const {
        std::vector<std::string> messages;
        const auto& all = files.Causes().All();
        for (std::size_t k = causesBefore; k < all.size(); ++k) messages.push_back(all[k].message);
        return messages;
    }
    bool CauseSays(const std::string& text) const {
        for (const std::string& message : Causes())
            if (message == text) return true;
        return false;
    }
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

    // True when every state a power cut now could leave holds the first
    // `made` areas of the run after the board's two: their entries, and the
    // records they name as creation wrote them.
    ::testing::AssertionResult MadeAreasSurviveEveryCut(std::size_t made) const {
        const Bytes written = disk.ReadFile("AREAS.DAT");
        for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
            for (const DiskState& state : disk.CrashStates(model)) {
                const Bytes* dat = FileIn(state, "AREAS.DAT");
                const Bytes* idx = FileIn(state, "AREAS.IDX");
                const Entries entries = idx ? testing::IndexEntries(*idx) : Entries{};
                for (std::size_t k = 0; k < made; ++k) {
                    const std::size_t end = (3 + k) * kRecord;
                    const bool there = entries.size() > 2 + k && entries[2 + k] == 3 + k && dat != nullptr &&
                                       dat->size() >= end && written.size() >= end &&
                                       std::equal(dat->begin() + static_cast<std::ptrdiff_t>(end - kRecord),
                                                  dat->begin() + static_cast<std::ptrdiff_t>(end),
                                                  written.begin() + static_cast<std::ptrdiff_t>(end - kRecord));
                    if (!there)
                        return ::testing::AssertionFailure() << "a cut may lose area " << k + 1 << " of " << made;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    testing::SimulatedFileSystem disk;
    testing::FaultyFileSystem faults{disk};
    board::FileServices fs{faults};
    testing::MemoryConsole console;
    testing::ScriptedKeys script;
    testing::RecordingKeys keys{script, console};
    screen::Toolkit tk{console, keys};
    area::FatalBox fatalBox{tk};
    files::FileConventions files{fatalBox, fs};
    area::AreaRecord global;
    screen::Spinner spinner;
    std::size_t batch = kCreationBatchRecords;
    std::size_t causesBefore = 0;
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

// A flush fails, once (a transient error) or for good (the file system
// stops: every later operation fails, the clean-ups too). What the kernel
// dropped is written again before it counts; every area counted is on disk
// as the kernel would have it, and what the clean-ups could not take away
// is told. Ten areas in batches of four: the index is flushed with the room
// of each batch and the entries of the one before, and at the end.
TEST_F(CreationOnSimulatedDisk, AfterAFailedFlushOnlyWhatIsOnDiskCounts) {
    struct Case {
        const char* what;
        const char* file;
        long nth;  // flush of that file
        bool forGood;
        std::size_t made;
        std::vector<std::string> left;  // what the run says it left
    } cases[] = {
        {"room of the first batch", "AREAS.IDX", 1, false, 0, {}},
        {"entries of the first batch", "AREAS.IDX", 2, false, 4, {}},
        {"last entries", "AREAS.IDX", 4, false, 10, {}},
        {"records of the first batch", "AREAS.DAT", 1, false, 4, {}},
        {"records of the last batch", "AREAS.DAT", 3, false, 10, {}},
        {"room of the first batch, for good", "AREAS.IDX", 1, true, 0,
         {"AREAS.IDX keeps 4 empty positions at its end"}},
        {"entries of the first batch, for good", "AREAS.IDX", 2, true, 0,
         {"AREAS.IDX may keep positions 3 to 10, not counted as made"}},
        {"last entries, for good", "AREAS.IDX", 4, true, 8,
         {"AREAS.IDX may keep positions 11 to 12, not counted as made"}},
        {"records of the first batch, for good", "AREAS.DAT", 1, true, 0,
         {"AREAS.IDX keeps 4 empty positions at its end", "AREAS.DAT keeps records 3 to 6, which no position names"}},
        {"records of the second batch, for good", "AREAS.DAT", 2, true, 4,
         {"AREAS.IDX keeps 4 empty positions at its end", "AREAS.DAT keeps records 7 to 10, which no position names"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        disk.Restart(disk.DurableState());  // running again, nothing armed
        OldBoard();
        causesBefore = files.Causes().All().size();
        long flushes = 0;
        if (c.forGood) {
            // The flush meets a file system that has stopped, and so does
            // every operation after it.
            faults.shouldFail = [&](const testing::FileOperation& o) {
                if (o.op == FileOp::kFlush && EndsWith(o.path, c.file) && ++flushes == c.nth)
                    disk.Stop(testing::DiskStop::kIoError);
                return false;
            };
        } else {
            disk.FailFlush({EIO, c.nth, c.file});
        }
        batch = 4;
        Run(10);
        faults.shouldFail = nullptr;
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().front(), "Error Cannot write " + std::string(c.file));
        EXPECT_TRUE(Boxes().size() > 1 &&
                    Boxes()[1] == "Creation stopped; the areas made before it are in place: " +
                                      std::to_string(c.made) + ".");
        EXPECT_TRUE(MadeAreasSurviveEveryCut(c.made));
        EXPECT_TRUE(EveryEntryNamesADurableRecord());
        if (!c.forGood) {
            // The files hold the areas counted, and nothing past them.
            Entries want{2, 1};
            for (std::size_t k = 0; k < c.made; ++k) want.push_back(static_cast<std::uint16_t>(3 + k));
            EXPECT_EQ(IndexNow(), want);
            EXPECT_EQ(RecordsNow(), 2 + c.made);
        }
        for (const std::string& left : c.left) EXPECT_TRUE(CauseSays(left)) << left;
        for (const std::string& cause : Causes())
            EXPECT_TRUE(cause.rfind("Cannot write ", 0) == 0 ||
                        std::find(c.left.begin(), c.left.end(), cause) != c.left.end())
                << cause;
    }
}

// A disk that refuses to cut a file short (a full copy-on-write one): what
// stays is told, with the empty positions counted from the room, which is
// the size of the group's areas, not of every definition after them.
TEST_F(CreationOnSimulatedDisk, WhatACutRefusedLeavesIsTold) {
    struct Case {
        const char* what;
        const char* failingWrite;  // its first write fails
        bool partial;              // moving half of its bytes
        std::vector<std::string> left;
        std::size_t idxEntries, datRecords, made;
    } cases[] = {
        {"records", "AREAS.DAT", false, {"AREAS.IDX keeps 3 empty positions at its end"}, 2 + 3, 2, 0},
        {"entries",
         "AREAS.IDX",
         false,
         {"AREAS.IDX keeps 3 empty positions at its end", "AREAS.DAT keeps records 3 to 5, which no position names"},
         2 + 3,
         5,
         0},
        {"records, half of them",
         "AREAS.DAT",
         true,
         {"AREAS.IDX keeps 2 empty positions at its end",
          "AREAS.DAT ends in part of a record, which the next creation writes over"},
         2 + 3,
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys.shots.clear();
        OldBoard();
        causesBefore = files.Causes().All().size();
        long writes = 0;
        const long failAt = std::string(c.failingWrite) == "AREAS.IDX" ? 2 : 1;  // the room comes first
        faults.fault = {ENOSPC, c.partial};
        faults.shouldFail = [&](const testing::FileOperation& o) {
            if (o.op == FileOp::kTruncate) return true;
            return o.op == FileOp::kWrite && EndsWith(o.path, c.failingWrite) && ++writes == failAt;
        };
        // Three areas of group A among many definitions of group B.
        board_writer::SourceConfigImage image;
        for (std::size_t k = 0; k < 3; ++k) image.areas.push_back(board_writer::AreaDef::Make(AreaName(k), "A", "", 0, 3));
        for (std::size_t k = 0; k < 2000; ++k) image.areas.push_back(board_writer::AreaDef::Make("Other", "B", "", 1, 3));
        disk.WriteFile("SOURCE.CFG", image.Bytes());
        for (int i = 0; i < 4; ++i) script.Char(' ');
        frame::CreateAreasOnScreen(
            files, tk, {"SOURCE.CFG", "SOURCE.CFG", static_cast<std::uint32_t>(image.AreaDefsOffset()), 1, 0, {}},
            global, spinner);
        faults.shouldFail = nullptr;
        faults.fault = {};
        EXPECT_EQ(IndexNow().size(), c.idxEntries);
        EXPECT_EQ(RecordsNow(), c.datRecords);
        for (const std::string& left : c.left) EXPECT_TRUE(CauseSays(left)) << left;
        EXPECT_EQ(Boxes().back(),
                  "Creation stopped; the areas made before it are in place: " + std::to_string(c.made) + ".");
    }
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

// One run of the create command on a simulated disk that holds `board`,
// armed by `arm` when given.
struct CommandRun {
    int exitCode = 0;
    std::string out, err;
    std::size_t entries = 0;  // of AREAS.IDX after it
    long indexFlushes = 0;
};

using Arming = std::function<void(testing::SimulatedFileSystem&, testing::FaultyFileSystem&)>;

CommandRun RunCreateCommand(const DiskState& board, const Arming& arm = {}) {
    testing::SimulatedFileSystem disk;
    disk.Restart(board);
    testing::FaultyFileSystem faults{disk};
    faults.logging = true;
    if (arm) arm(disk, faults);
    board::FileServices fs{faults};
    testing::MapEnvironment env;
    env.values["AREAFORGE_SOURCE"] = ".";
    env.values["AREAFORGE_BOARD"] = ".";
    std::ostringstream out, err;
    cli::CommandContext context{fs, env, "/board", out, err};
    CommandRun run;
    run.exitCode = cli::CreateCommand(context, {});
    faults.shouldFail = nullptr;
    for (const testing::FileOperation& o : faults.log)
        run.indexFlushes += o.op == FileOp::kFlush && EndsWith(o.path, "AREAS.IDX");
    run.out = out.str();
    run.err = err.str();
    run.entries = testing::IndexEntries(disk.ReadFile("AREAS.IDX")).size();
    return run;
}

// The create command tells on standard output how many areas were made,
// once and truly: after a last flush of the index that fails once (the
// entries it lost are written again), after one that meets a file system
// that has stopped (none counts), and after a fatal read of the source that
// came once areas were made.
TEST(CreateCommandOnSimulatedDisk, TellsTheAreasMadeOnceAndTruly) {
    const testing::BoardFiles board = testing::MakeBoard();
    const std::size_t entriesBefore = testing::IndexEntries(*board.files.at("AREAS.IDX")).size();
    const CommandRun clean = RunCreateCommand(board.ToDisk());
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    const std::size_t made = clean.entries - entriesBefore;
    ASSERT_GT(made, 0u);
    EXPECT_EQ(clean.out, std::to_string(made) + " areas made\n");

    const CommandRun once = RunCreateCommand(board.ToDisk(), [&](testing::SimulatedFileSystem& disk, auto&) {
        disk.FailFlush({EIO, clean.indexFlushes, "AREAS.IDX"});
    });
    EXPECT_EQ(once.exitCode, 1);
    EXPECT_EQ(once.out, std::to_string(made) + " areas made\n");
    EXPECT_EQ(once.entries, entriesBefore + made);
    EXPECT_TRUE(once.err.find("areaforge: Cannot write AREAS.IDX: /board/AREAS.IDX: Input/output error") !=
                std::string::npos)
        << once.err;

    const CommandRun stopped = RunCreateCommand(board.ToDisk(), [&](testing::SimulatedFileSystem& disk,
                                                                    testing::FaultyFileSystem& faults) {
        faults.shouldFail = [&disk, last = clean.indexFlushes, seen = 0L](const testing::FileOperation& o) mutable {
            if (o.op == FileOp::kFlush && EndsWith(o.path, "AREAS.IDX") && ++seen == last)
                disk.Stop(testing::DiskStop::kIoError);
            return false;
        };
    });
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "0 areas made\n");
    const std::string left = "AREAS.IDX may keep positions " + std::to_string(entriesBefore + 1) + " to " +
                             std::to_string(entriesBefore + made) + ", not counted as made";
    EXPECT_TRUE(stopped.err.find(left) != std::string::npos) << stopped.err;

    testing::BoardFiles cutShort = board;
    Bytes source = *cutShort.files.at("SOURCE.CFG");
    source.insert(source.end(), 100, 0);
    cutShort.Set("SOURCE.CFG", source);
    const CommandRun fatal = RunCreateCommand(cutShort.ToDisk());
    EXPECT_EQ(fatal.exitCode, 1);
    EXPECT_EQ(fatal.out, std::to_string(made) + " areas made\n");
    EXPECT_EQ(fatal.entries, entriesBefore + made);
    EXPECT_TRUE(fatal.err.find("Cannot read SOURCE.CFG") != std::string::npos) << fatal.err;
}

}  // namespace
}  // namespace af::maint
