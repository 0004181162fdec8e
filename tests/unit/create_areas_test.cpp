#include <gtest/gtest.h>

#include "files/source_layout.h"
#include "frame/menu_actions.h"
#include "maint/create_areas.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using Entries = std::vector<std::uint16_t>;

// One area definition as the source configuration holds it.
struct Def {
    std::string name;
    std::uint16_t groupWord = 0x0000;  // high byte: group, A = 0
    std::uint16_t kindWord = 0x0003;
    std::string path;
    std::string secondName;
};

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutText(Bytes& b, std::size_t at, std::size_t size, const std::string& text) {
    for (std::size_t i = 0; i < size && i < text.size(); ++i) b[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A version 6 source: the 4644-byte header, one tagged block of 10 bytes, a
// table of 2 records of 3 bytes, then the definitions (at 4660).
struct Source {
    Bytes bytes;
    std::uint32_t areaOffset = 0;
};

Source MakeSource(const std::vector<Def>& defs) {
    Source s;
    s.bytes.assign(4644, 0);
    Put16(s.bytes, 0, 6);
    Put16(s.bytes, 6, 2);
    Put16(s.bytes, 4638, 3);
    Put16(s.bytes, 4640, 10);
    const Bytes block{1, 0, 4, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    s.bytes.insert(s.bytes.end(), block.begin(), block.end());
    s.bytes.insert(s.bytes.end(), 6, 0xAA);
    s.areaOffset = static_cast<std::uint32_t>(s.bytes.size());
    for (const Def& d : defs) {
        Bytes def(files::source_layout::kAreaDefSize, 0);
        PutText(def, 0, 52, d.name);
        Put16(def, 60, d.groupWord);
        Put16(def, 62, d.kindWord);
        PutText(def, 82, 56, d.path);
        PutText(def, 138, 52, d.secondName);
        s.bytes.insert(s.bytes.end(), def.begin(), def.end());
    }
    return s;
}

area::AreaRecord Template() {
    area::AreaRecord r;
    for (std::size_t i = 0; i < area::kAreaRecordSize; ++i) r.Raw()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    r.SetName("Template");
    r.SetJAMbase("C:\\TEMPLATE");
    return r;
}

area::AreaRecord RecordAt(const Bytes& file, std::size_t number) {
    area::AreaRecord r;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>((number - 1) * area::kAreaRecordSize),
                area::kAreaRecordSize, r.Raw().begin());
    return r;
}

bool InStringField(std::size_t at) { return (at >= 4 && at < 45) || (at >= 145 && at < 206); }

// `Disk`: the simulated one, unless the real disk is the point.
template <class Disk>
class BasicCreateAreasTest : public testing::BasicMaintTest<Disk> {
protected:
    // Writes the source and runs the creation; the boxes get their keys.
    void Run(const std::vector<Def>& defs, std::uint8_t group = 1, std::uint8_t nameSource = 0) {
        const Source s = MakeSource(defs);
        this->WriteBoardFile("SOURCE.CFG", s.bytes);
        RunOn(s.areaOffset, group, nameSource);
    }
    void RunOn(std::uint32_t areaOffset, std::uint8_t group = 1, std::uint8_t nameSource = 0) {
        this->Keys(4);
        frame::CreateAreasOnScreen(this->files, this->tk,
                                   {"SOURCE.CFG", "SOURCE.CFG", areaOffset, group, nameSource, {}, batch}, global,
                                   spinner);
    }
    // The texts of every box shown so far.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shot : this->keys.shots) texts.push_back(this->BoxText(shot));
        return texts;
    }
    bool BoxSays(std::string_view text) const {
        for (const auto& t : Boxes())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    area::AreaRecord global = Template();
    const area::AreaRecord original = Template();
    std::size_t batch = kCreationBatchRecords;
    screen::Spinner spinner;
};

using CreateAreasTest = BasicCreateAreasTest<testing::SimulatedFileSystem>;
// On the real disk, where the board lock is a descriptor of its own, whose
// close can fail.
using CreateAreasOnDiskTest = BasicCreateAreasTest<testing::OwnBoardDirectory>;

TEST_F(CreateAreasTest, TakesKindThreeOfTheGroupAndFillsNameAndPath) {
    const std::string long52(52, 'N');
    const std::string long56(56, 'P');
    Run({
        {"Alpha", 0x0000, 0x0013, "C:\\JAM\\ALPHA", "alpha two"},  // kind 3 with other bits: taken
        {"Four", 0x0000, 0x0004, "C:\\JAM\\FOUR", ""},            // kind 4: passed over
        {"Bravo", 0x0105, 0x0003, "C:\\JAM\\BRAVO", ""},          // group B
        {std::string("\0Hidden", 7), 0x00FF, 0x0003, "C:\\JAM\\EMPTY", ""},  // low byte of the group word ignored
        {long52, 0x0000, 0xFFF3, long56, ""},
        {std::string("Cut\0Tail", 8), 0x0000, 0x0003, std::string("P\0Q", 3), ""},
    });
    const Bytes dat = disk.ReadFile("AREAS.DAT");
    ASSERT_EQ(dat.size(), 4 * area::kAreaRecordSize);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2, 3, 4}));
    struct Want {
        std::string name, path;
    } want[] = {{"Alpha", "C:\\JAM\\ALPHA"}, {"", "C:\\JAM\\EMPTY"}, {std::string(40, 'N'), long56}, {"Cut", "P"}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE("record " + std::to_string(k + 1));
        const area::AreaRecord r = RecordAt(dat, k + 1);
        EXPECT_EQ(r.Name(), want[k].name);
        EXPECT_EQ(r.JAMbase(), want[k].path);
        for (std::size_t at = 0; at < area::kAreaRecordSize; ++at)
            if (!InStringField(at)) {
                EXPECT_EQ(r.Raw()[at], original.Raw()[at]) << "byte " << at;
            }
    }
    EXPECT_EQ(global.Name(), "Cut");
    EXPECT_EQ(global.JAMbase(), "P");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_TRUE(BoxSays("The message areas have been created: 4."));
    EXPECT_EQ(spinner.count, 7);  // one step per definition read
    EXPECT_EQ(testing::Cells(console).Char(79, 24), ' ');
    EXPECT_EQ(testing::Cells(console).Attr(79, 24), 0x0E);
}

TEST_F(CreateAreasTest, GroupAndNameSourceChooseWhatIsTaken) {
    const std::vector<Def> defs{
        {"Alpha", 0x0000, 0x0003, "A", "Alpha comment"},
        {"Bravo", 0x0105, 0x0003, "B", "Bravo comment"},
    };
    struct Case {
        std::uint8_t group, nameSource;
        std::string name;
    } cases[] = {{1, 0, "Alpha"}, {1, 1, "Alpha comment"}, {2, 0, "Bravo"}, {2, 1, "Bravo comment"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveBoardFile("AREAS.DAT");
        RemoveBoardFile("AREAS.IDX");
        Run(defs, c.group, c.nameSource);
        const Bytes dat = disk.ReadFile("AREAS.DAT");
        ASSERT_EQ(dat.size(), area::kAreaRecordSize);
        EXPECT_EQ(RecordAt(dat, 1).Name(), c.name);
    }
}

TEST_F(CreateAreasTest, NewRecordsFollowTheExistingOnesWhateverTheIndexLength) {
    Bytes dat(10 * area::kAreaRecordSize, 0x11);
    WriteBoardFile("AREAS.DAT", dat);
    WriteIndex("AREAS.IDX", {3, 0, 5});
    Run({{"One", 0, 3, "P1", ""}, {"Two", 0, 3, "P2", ""}});
    const Bytes after = disk.ReadFile("AREAS.DAT");
    ASSERT_EQ(after.size(), 12 * area::kAreaRecordSize);
    EXPECT_TRUE(std::equal(dat.begin(), dat.end(), after.begin()));
    EXPECT_EQ(RecordAt(after, 11).Name(), "One");
    EXPECT_EQ(RecordAt(after, 12).Name(), "Two");
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{3, 0, 5, 11, 12}));
}

// An odd-sized index is one a rewrite where it stands left half-written:
// an entry appended there would stand on bytes of no finished index.
TEST_F(CreateAreasTest, AHalfWrittenIndexTakesNoNewArea) {
    const Bytes dat(2 * area::kAreaRecordSize, 0x11);
    WriteBoardFile("AREAS.DAT", dat);
    const Bytes odd{1, 0, 2, 0, 7};
    WriteBoardFile("AREAS.IDX", odd);
    Run({{"One", 0, 3, "P1", ""}});
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), dat);
    EXPECT_EQ(disk.ReadFile("AREAS.IDX"), odd);
    EXPECT_TRUE(BoxSays("AREAS.IDX was left half-written; undo puts AREAS.BAK back."));
}

TEST_F(CreateAreasTest, NothingToTakeStillReportsCompletion) {
    struct Case {
        const char* what;
        std::vector<Def> defs;
    } cases[] = {{"no definition matches", {{"Four", 0, 4, "P", ""}}}, {"no definitions", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", Bytes(224, 9));
        WriteIndex("AREAS.IDX", {1});
        keys.shots.clear();
        Run(c.defs);
        EXPECT_EQ(disk.ReadFile("AREAS.DAT"), Bytes(224, 9));
        EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1}));
        EXPECT_TRUE(BoxSays("The message areas have been created: 0."));
    }
}

TEST_F(CreateAreasTest, StatusTextShowsWhileTheDefinitionsAreRead) {
    std::string status;
    std::uint8_t statusAttr = 0;
    // Taken when the records reach the area file, in the middle of the work.
    faults.afterOp = [&](const testing::FileOperation& o) {
        if (o.op != testing::FileOp::kWrite || o.path != "AREAS.DAT") return;
        status = testing::Cells(console).Text(0, 24, 79);
        statusAttr = testing::Cells(console).Attr(77, 24);
    };
    Run({{"One", 0, 3, "P1", ""}});
    const std::string text = "Creating message areas...";
    EXPECT_EQ(status, std::string(78 - text.size(), ' ') + text + ' ');
    EXPECT_EQ(statusAttr, 0x04);
}

TEST_F(CreateAreasTest, CutShortDefinitionIsFatalAfterEveryWholeOneIsMade) {
    Source s = MakeSource({{"One", 0, 3, "P1", ""}, {"Two", 0, 3, "P2", ""}});
    s.bytes.insert(s.bytes.end(), 100, 0);
    WriteBoardFile("SOURCE.CFG", s.bytes);
    try {
        RunOn(s.areaOffset);
        FAIL() << "no fatal error";
    } catch (const files::FatalExit& e) {
        EXPECT_EQ(std::string(e.what()), "Error: " + files::ReadFailureText() + " SOURCE.CFG");
    }
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").size(), 2 * area::kAreaRecordSize);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2}));
}

TEST_F(CreateAreasTest, ChangedOrShortenedSourceIsRefusedWithoutChange) {
    const Source good = MakeSource({{"One", 0, 3, "P1", ""}});
    Bytes version7 = good.bytes;
    Put16(version7, 0, 7);
    Bytes moved = good.bytes;
    Put16(moved, 6, 3);  // one more table record: the definitions moved
    const Bytes shortened(good.bytes.begin(), good.bytes.begin() + 4000);
    for (const Bytes& source : {version7, moved, shortened}) {
        WriteBoardFile("SOURCE.CFG", source);
        WriteBoardFile("AREAS.DAT", {});
        WriteIndex("AREAS.IDX", {});
        keys.shots.clear();
        RunOn(good.areaOffset);
        EXPECT_TRUE(disk.ReadFile("AREAS.DAT").empty());
        EXPECT_TRUE(disk.ReadFile("AREAS.IDX").empty());
        EXPECT_TRUE(BoxSays("SOURCE.CFG has changed since start-up"));
        EXPECT_FALSE(BoxSays("have been created"));
    }
}

// A header that cannot be read is a read failure, not a changed file.
TEST_F(CreateAreasTest, HeaderReadFailureIsFatalNotAChange) {
    const Source s = MakeSource({{"One", 0, 3, "P1", ""}});
    WriteBoardFile("SOURCE.CFG", s.bytes);
    WriteBoardFile("AREAS.DAT", {});
    WriteIndex("AREAS.IDX", {});
    faults.shouldFail = [](const testing::FileOperation& o) { return o.op == testing::FileOp::kRead; };
    Keys(1);
    try {
        RunOn(s.areaOffset);
        FAIL() << "no fatal error";
    } catch (const files::FatalExit& e) {
        EXPECT_EQ(std::string(e.what()), "Error: " + files::ReadFailureText() + " SOURCE.CFG");
    }
    EXPECT_FALSE(BoxSays("has changed since start-up"));
    EXPECT_TRUE(disk.ReadFile("AREAS.DAT").empty());
}

TEST_F(CreateAreasTest, WriteFailureCutsThePartialRecordAndWritesNoEntryForIt) {
    // Half of the three records reach the disk: One, then part of Two.
    faults.fault = {ENOSPC, true};
    faults.FailNth(testing::FileOp::kWrite, 1, "AREAS.DAT");
    WriteBoardFile("AREAS.DAT", Bytes(224, 5));
    WriteIndex("AREAS.IDX", {1});
    Run({{"One", 0, 3, "P1", ""}, {"Two", 0, 3, "P2", ""}, {"Three", 0, 3, "P3", ""}});
    const Bytes dat = disk.ReadFile("AREAS.DAT");
    ASSERT_EQ(dat.size(), 2 * area::kAreaRecordSize);
    EXPECT_EQ(RecordAt(dat, 2).Name(), "One");
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1, 2}));
    EXPECT_TRUE(BoxSays("Error " + files::WriteFailureText() + " AREAS.DAT"));
    EXPECT_FALSE(BoxSays("have been created"));
    EXPECT_TRUE(BoxSays("Creation stopped"));
}

TEST_F(CreateAreasTest, IndexWriteFailureKeepsOnlyWholeEntries) {
    // The first write of the index takes room for the entries, the second
    // writes them there.
    faults.fault = {ENOSPC, true};
    faults.FailNth(testing::FileOp::kWrite, 2, "AREAS.IDX");
    Run({{"One", 0, 3, "P1", ""}, {"Two", 0, 3, "P2", ""}});
    const Bytes idx = disk.ReadFile("AREAS.IDX");
    EXPECT_EQ(idx.size() % 2, 0u);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{1}));  // half of the batch reached the disk
    // The record no entry names is cut off again.
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").size(), area::kAreaRecordSize);
    EXPECT_TRUE(BoxSays("Error " + files::WriteFailureText() + " AREAS.IDX"));
    EXPECT_FALSE(BoxSays("have been created"));
}

// Every file operation of a run fails in turn: the files always hold whole
// records, and every entry written names a record that is there.
TEST_F(CreateAreasOnDiskTest, EveryFailureLeavesWholeRecordsAndMatchingEntries) {
    std::vector<Def> defs;
    for (int i = 0; i < 260; ++i) defs.push_back({"Area " + std::to_string(i), 0, 3, "P", ""});
    const Source s = MakeSource(defs);
    const Bytes oldDat(2 * area::kAreaRecordSize, 0x77);
    auto prepare = [&] {
        testing::WriteBytes("SOURCE.CFG", s.bytes);
        testing::WriteBytes("AREAS.DAT", oldDat);
        testing::WriteIndex("AREAS.IDX", {2, 1});
        faults.operations = 0;
    };
    prepare();
    RunOn(s.areaOffset);
    const long operations = faults.operations;
    ASSERT_EQ(testing::ReadIndex("AREAS.IDX").size(), 262u);
    for (long failAt = 1; failAt <= 2 * operations; ++failAt) {
        const bool partial = failAt > operations;  // the second round moves half of each read and write
        SCOPED_TRACE("operation " + std::to_string(failAt - (partial ? operations : 0)) + " fails" +
                     (partial ? ", half done" : ""));
        prepare();
        faults.fault.partial = partial;
        faults.FailAt(failAt - (partial ? operations : 0));
        try {
            RunOn(s.areaOffset);
        } catch (const files::FatalExit&) {
        }
        faults.Disarm();
        const Bytes dat = testing::ReadBytes("AREAS.DAT");
        const Bytes idxBytes = testing::ReadBytes("AREAS.IDX");
        ASSERT_EQ(dat.size() % area::kAreaRecordSize, 0u);
        ASSERT_EQ(idxBytes.size() % 2, 0u);
        ASSERT_TRUE(std::equal(oldDat.begin(), oldDat.end(), dat.begin()));
        const Entries idx = testing::ReadIndex("AREAS.IDX");
        ASSERT_GE(idx.size(), 2u);
        EXPECT_EQ(idx[0], 2);
        EXPECT_EQ(idx[1], 1);
        const std::size_t records = dat.size() / area::kAreaRecordSize;
        for (std::size_t k = 2; k < idx.size(); ++k) {
            ASSERT_EQ(idx[k], k + 1);
            ASSERT_LE(idx[k], records);
            EXPECT_EQ(RecordAt(dat, idx[k]).Name(), "Area " + std::to_string(k - 2));
        }
    }
}


TEST_F(CreateAreasTest, FailureInALaterBatchKeepsTheEarlierBatchWhole) {
    batch = 8;
    std::vector<Def> defs(batch + 10, Def{"A", 0, 3, "P", ""});
    // The records of the first batch and its entries reach the disk; of
    // the eight records of the second, half. The index is written first with
    // the room for a batch, then with its entries.
    int indexWrites = 0;
    faults.fault = {ENOSPC, true};
    faults.shouldFail = [&](const testing::FileOperation& o) {
        if (o.op != testing::FileOp::kWrite) return false;
        if (o.path == "AREAS.IDX") ++indexWrites;
        return indexWrites >= 2 && o.path == "AREAS.DAT";
    };
    Run(defs);
    EXPECT_EQ(SizeOf("AREAS.DAT"), (batch + 4) * area::kAreaRecordSize);
    const Entries idx = ReadIndex("AREAS.IDX");
    ASSERT_EQ(idx.size(), batch + 4);
    for (std::size_t k = 0; k < idx.size(); ++k) ASSERT_EQ(idx[k], k + 1);
    EXPECT_TRUE(BoxSays("Creation stopped; the areas made before it are in place: 12."));
}

// The run ended under the work (the terminal hangs up during a screen
// update): every record made so far gets its entry before the files close.
TEST_F(CreateAreasTest, RunEndedMidwayIndexesEveryRecordMade) {
    struct Ended {};
    // Definitions enough for the source to be read in more than one piece;
    // the run ends as the second piece comes in. Every definition whole in
    // the first piece has been made.
    const std::vector<Def> defs(3000, Def{"A", 0, 3, "P", ""});
    const Source s = MakeSource(defs);
    WriteBoardFile("SOURCE.CFG", s.bytes);
    long reads = 0;
    std::uint64_t made = 0;
    faults.afterOp = [&](const testing::FileOperation& o) {
        if (o.op != testing::FileOp::kRead || o.path != "SOURCE.CFG" || ++reads < 2) return;
        made = (o.offset - s.areaOffset) / files::source_layout::kAreaDefSize;
        throw Ended{};
    };
    EXPECT_THROW(RunOn(s.areaOffset), Ended);
    faults.Disarm();
    const Entries idx = ReadIndex("AREAS.IDX");
    EXPECT_EQ(SizeOf("AREAS.DAT"), idx.size() * area::kAreaRecordSize);
    ASSERT_GT(made, 0u);
    ASSERT_LT(made, defs.size());
    ASSERT_EQ(idx.size(), made);
    for (std::size_t k = 0; k < idx.size(); ++k) ASSERT_EQ(idx[k], k + 1);
    EXPECT_FALSE(BoxSays("Error"));
}

// Asked to end in the middle (a termination signal at a screen update):
// the records made get their entries, and the request carries how many
// areas this run made, for standard error after the closing screen.
TEST_F(CreateAreasTest, EndRequestedMidwayTellsHowManyAreasWereMade) {
    WriteBoardFile("AREAS.DAT", Bytes(2 * area::kAreaRecordSize, 0x11));
    WriteIndex("AREAS.IDX", {1, 0, 2});
    const std::vector<Def> defs(3000, Def{"A", 0, 3, "P", ""});
    const Source s = MakeSource(defs);
    WriteBoardFile("SOURCE.CFG", s.bytes);
    long reads = 0;
    std::uint64_t made = 0;
    faults.afterOp = [&](const testing::FileOperation& o) {
        if (o.op != testing::FileOp::kRead || o.path != "SOURCE.CFG" || ++reads < 2) return;
        made = (o.offset - s.areaOffset) / files::source_layout::kAreaDefSize;
        throw platform::EndRequested();
    };
    const std::string report = testing::EndReportOf("creation", [&] { RunOn(s.areaOffset); });
    faults.Disarm();
    ASSERT_GT(made, 0u);
    EXPECT_EQ(report, "creation stopped; areas made: " + std::to_string(made) + ", each in AREAS.IDX.");
    const Entries idx = ReadIndex("AREAS.IDX");
    ASSERT_EQ(idx.size(), 3 + made);
    EXPECT_EQ(SizeOf("AREAS.DAT"), (2 + made) * area::kAreaRecordSize);
    EXPECT_EQ(idx.back(), 2 + made);
    EXPECT_TRUE(Boxes().empty());
}

// A close that fails ends the run fatally, after what the run said before
// it: what stopped the run and, after a failure, the count, which a disk
// that fails every operation must still show. A run that went through
// shows no count once a close failed.
TEST_F(CreateAreasTest, AFailedCloseComesAfterWhatTheRunSaidBeforeIt) {
    struct Case {
        const char* what;
        bool writeFails;        // the first write of AREAS.DAT fails, half done
        bool sourceChanged;     // the source is refused first
        const char* closing;    // the file whose close fails
        std::vector<std::string> boxes;
    } cases[] = {
        {"a run that went through", false, false, "AREAS.DAT", {"Error: Cannot close AREAS.DAT"}},
        {"a run stopped by a failure",
         true,
         false,
         "AREAS.IDX",
         {"Error Cannot write AREAS.DAT", "Creation stopped; the areas made before it are in place: 1.",
          "Error: Cannot close AREAS.IDX"}},
        {"a changed source",
         false,
         true,
         "SOURCE.CFG",
         {"SOURCE.CFG has changed since start-up; restart to use it.", "Error: Cannot close SOURCE.CFG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", {});
        WriteIndex("AREAS.IDX", {});
        Source s = MakeSource({{"One", 0, 3, "P1", ""}, {"Two", 0, 3, "P2", ""}, {"Three", 0, 3, "P3", ""}});
        if (c.sourceChanged) Put16(s.bytes, 0, 7);
        WriteBoardFile("SOURCE.CFG", s.bytes);
        keys.shots.clear();
        long datWrites = 0;
        bool sourceRead = false;  // the board's files were probed before, and closed
        faults.fault = {ENOSPC, true};
        faults.shouldFail = [&](const testing::FileOperation& o) {
            if (o.op == testing::FileOp::kWrite && o.path == "AREAS.DAT") return c.writeFails && ++datWrites == 1;
            sourceRead = sourceRead || (o.op == testing::FileOp::kRead && o.path == "SOURCE.CFG");
            return sourceRead && o.op == testing::FileOp::kClose && o.path == c.closing;
        };
        std::string fatal;
        try {
            RunOn(s.areaOffset);
        } catch (const files::FatalExit& e) {
            fatal = e.what();
        }
        faults.shouldFail = nullptr;
        EXPECT_EQ(fatal, c.boxes.back());
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (std::size_t k = 0; k < boxes.size(); ++k)
            EXPECT_NE(boxes[k].find(c.boxes[k]), std::string::npos) << boxes[k];
    }
}

// The outcome alone tells the caller how the run ended and what it made;
// the screen's part (the status, the spinner, the boxes) is the caller's.
TEST_F(CreateAreasTest, TheOutcomeTellsHowTheRunEndedWithoutAnyBox) {
    struct Progress final : CreationProgress {
        void Began() override { events += 'B'; }
        void Step() override { events += 's'; }
        void Ended() override { events += 'E'; }
        std::string events;
    };
    const Source s = MakeSource({{"One", 0, 3, "P1", ""}, {"Four", 0, 4, "P4", ""}, {"Two", 0, 3, "P2", ""}});
    WriteBoardFile("SOURCE.CFG", s.bytes);
    Progress progress;
    const CreationOutcome done =
        CreateAreas(files, {"SOURCE.CFG", "SOURCE.CFG", s.areaOffset, 1, 0, {}, batch}, global, progress);
    EXPECT_EQ(progress.events, "BsssE");
    EXPECT_EQ(done.made, 2u);
    EXPECT_TRUE(done.Finished());
    EXPECT_TRUE(done.work.notices.empty());
    ASSERT_TRUE(done.count.has_value());
    EXPECT_EQ(done.count->text, "The message areas have been created: 2.");
    EXPECT_TRUE(done.count->beep);
    EXPECT_FALSE(done.fatal.has_value());

    // Stopped by a failure: the failure with its cause, then the count.
    faults.fault = {ENOSPC, false};
    faults.FailNth(testing::FileOp::kWrite, 1, "AREAS.DAT");
    Progress stopped;
    const CreationOutcome failed =
        CreateAreas(files, {"SOURCE.CFG", "SOURCE.CFG", s.areaOffset, 1, 0, {}, batch}, global, stopped);
    EXPECT_EQ(failed.work.ending, files::Ending::kStopped);
    EXPECT_FALSE(failed.Finished());
    EXPECT_EQ(failed.made, 0u);
    const files::Outcome told = failed.Told();
    ASSERT_EQ(told.notices.size(), 2u);
    EXPECT_EQ(told.notices[0].text, "Error Cannot write AREAS.DAT");
    ASSERT_TRUE(told.notices[0].cause.has_value());
    EXPECT_EQ(told.notices[0].cause->error, ENOSPC);
    EXPECT_EQ(told.notices[1].text, "Creation stopped; the areas made before it are in place: 0.");
    EXPECT_TRUE(told.notices[1].beep);

    // Refused before anything is read: no progress at all.
    WriteBoardFile("AREAS.IDX", Bytes{1, 0, 7});
    Progress refused;
    const CreationOutcome half =
        CreateAreas(files, {"SOURCE.CFG", "SOURCE.CFG", s.areaOffset, 1, 0, {}, batch}, global, refused);
    EXPECT_EQ(half.work.ending, files::Ending::kRefused);
    EXPECT_EQ(refused.events, "");
    EXPECT_FALSE(half.count.has_value());
    ASSERT_EQ(half.work.notices.size(), 1u);
    EXPECT_NE(half.work.notices[0].text.find("half-written"), std::string::npos);
    EXPECT_TRUE(half.work.notices[0].beep);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CreateAreasTest, SixteenBitLimitsAreNeverPassed) {
    const std::uint64_t R = area::kAreaRecordSize;
    struct Case {
        const char* what;
        std::uint64_t datRecords, idxEntries;
        int defs;
        std::uint64_t datAfter, idxAfter;
        const char* message;
        const char* closing;  // the box after it, with the count of areas made
    } cases[] = {
        {"AreaFile full", 65535, 0, 1, 65535, 0, "AREAS.DAT is full at 65535 records",
         "Creation stopped; the areas made before it are in place: 0."},
        {"AreaFile fills up", 65534, 0, 2, 65535, 1, "AREAS.DAT is full at 65535 records",
         "Creation stopped; the areas made before it are in place: 1."},
        {"AreaIndex full", 0, 65535, 1, 0, 65535, "AREAS.IDX is full at 65535 positions; no more areas made.",
         "Creation stopped; the areas made before it are in place: 0."},
        {"AreaFile too large", 65536, 0, 1, 65536, 0, "AREAS.DAT has more than 65535 records", nullptr},
        {"AreaIndex too large", 0, 65536, 1, 0, 65536, "AREAS.IDX has more than 65535 positions; nothing was done.",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBoardFile("AREAS.DAT", Bytes(c.datRecords * R));
        WriteBoardFile("AREAS.IDX", Bytes(c.idxEntries * 2));
        keys.shots.clear();
        Run(std::vector<Def>(static_cast<std::size_t>(c.defs), Def{"X", 0, 3, "P", ""}));
        EXPECT_EQ(SizeOf("AREAS.DAT"), c.datAfter * R);
        EXPECT_EQ(SizeOf("AREAS.IDX"), c.idxAfter * 2);
        EXPECT_TRUE(BoxSays(c.message));
        EXPECT_FALSE(BoxSays("have been created"));
        if (c.closing) {
            EXPECT_TRUE(BoxSays(c.closing));
        } else {
            EXPECT_FALSE(BoxSays("Creation stopped"));
        }
        if (c.idxAfter == 1) {
            EXPECT_EQ(ReadIndex("AREAS.IDX"), (Entries{65535}));
        }
    }
}

}  // namespace
}  // namespace af::maint
