/*
 * Checks what EnsureAreaFiles does with each combination of AREAS.DAT and AREAS.IDX on the
 * simulated disk: present, missing, or there but impossible to open. An index may stand alone, and
 * the area file is then created beside it; an area file alone is refused. Each refusal returns
 * false after one box, while a failed creation throws FatalExit. The tests read the disk back
 * afterwards, so a right answer with damaged or extra files still fails.
 */
#include <gtest/gtest.h>

#include "maint/area_files.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Bytes;
using testing::IndexBytes;
using testing::IndexEntries;

class EnsureAreaFilesTest : public testing::SimulatedMaintTest {
protected:
    bool IsDirectory(const std::string& name) const { return disk.CurrentState().directories.contains(name); }
};

TEST_F(EnsureAreaFilesTest, NeitherFileCreatesBothEmpty) {
    EXPECT_TRUE(Shown(EnsureAreaFiles(files)));
    ASSERT_TRUE(disk.Exists("AREAS.DAT"));
    ASSERT_TRUE(disk.Exists("AREAS.IDX"));
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").size(), 0u);
    EXPECT_EQ(disk.ReadFile("AREAS.IDX").size(), 0u);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(EnsureAreaFilesTest, OnlyTheIndexGetsAnEmptyAreaFileAndKeepsItsEntries) {
    // These entries name records 4 and 9, which an empty AREAS.DAT cannot hold, and still they
    // must come through unaltered.
    disk.WriteFile("AREAS.IDX", IndexBytes({4, 0, 9}));
    EXPECT_TRUE(Shown(EnsureAreaFiles(files)));
    EXPECT_EQ(disk.ReadFile("AREAS.DAT").size(), 0u);
    EXPECT_EQ(IndexEntries(disk.ReadFile("AREAS.IDX")), (std::vector<std::uint16_t>{4, 0, 9}));
}

TEST_F(EnsureAreaFilesTest, BothPresentAreLeftAlone) {
    // 448 bytes make two records of 224, and the filler byte makes a truncated or rewritten file
    // show in the comparison.
    disk.WriteFile("AREAS.DAT", Bytes(448, 0x5A));
    disk.WriteFile("AREAS.IDX", IndexBytes({1, 2}));
    EXPECT_TRUE(Shown(EnsureAreaFiles(files)));
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), std::vector<std::uint8_t>(448, 0x5A));
    EXPECT_EQ(IndexEntries(disk.ReadFile("AREAS.IDX")), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(EnsureAreaFilesTest, AreaFileWithoutIndexIsRefusedAndNothingIsCreated) {
    disk.WriteFile("AREAS.DAT", Bytes(224, 1));
    Keys(1);
    EXPECT_FALSE(Shown(EnsureAreaFiles(files)));
    EXPECT_FALSE(disk.Exists("AREAS.IDX"));
    EXPECT_EQ(disk.ReadFile("AREAS.DAT"), std::vector<std::uint8_t>(224, 1));
    EXPECT_EQ(Beeps(), 1);
    ASSERT_EQ(keys.shots.size(), 1u);
    EXPECT_NE(BoxText(keys.shots[0]).find("AREAS.IDX is missing"), std::string::npos);

    EXPECT_EQ(tk.SavedDepth(), 0u);
}

// A name that exists but cannot be opened (here a directory) is never
// created anew: that would destroy what stands there.
TEST_F(EnsureAreaFilesTest, ExistingFileThatCannotBeOpenedIsNeverTruncated) {
    // The unusable name is tried with and without its partner, because neither a present partner
    // may be altered nor a missing one created before the refusal.
    struct Case {
        const char* unusable;
        bool otherExists;
    } cases[] = {{"AREAS.DAT", true}, {"AREAS.DAT", false}, {"AREAS.IDX", true}, {"AREAS.IDX", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unusable) + (c.otherExists ? " other present" : " other missing"));
        const std::string other = std::string(c.unusable) == "AREAS.DAT" ? "AREAS.IDX" : "AREAS.DAT";
        // Starts each case from an empty disk, or the directory made for the case before would
        // still stand under its name.
        disk.Restart({});
        disk.MakeDirectory(c.unusable);
        if (c.otherExists) disk.WriteFile(other, {1, 2});
        keys.shots.clear();
        Keys(1);
        EXPECT_FALSE(Shown(EnsureAreaFiles(files)));
        EXPECT_TRUE(IsDirectory(c.unusable));
        if (c.otherExists) EXPECT_EQ(disk.ReadFile(other), (std::vector<std::uint8_t>{1, 2}));
        else EXPECT_FALSE(disk.Exists(other));
        ASSERT_EQ(keys.shots.size(), 1u);
        EXPECT_NE(BoxText(keys.shots[0]).find(std::string(c.unusable) + " exists but cannot be opened"),
                  std::string::npos);
    }
}

TEST_F(EnsureAreaFilesTest, CountIgnoresTheLastByteOfAnOddIndex) {
    // Five bytes hold the two-byte entries 1 and 2; the single byte 3 left over is half an entry
    // and does not count.
    disk.WriteFile("AREAS.IDX", {1, 0, 2, 0, 3});
    EXPECT_EQ(CountIndexEntries(files), 2u);
}

TEST_F(EnsureAreaFilesTest, CreateFailureIsFatalWithTheFileName) {
    struct Case {
        bool indexThere;
        // With neither file there the index is created first, so its name ends the message; with
        // the index in place only AREAS.DAT is left to fail.
        const char* named;
    } cases[] = {{false, " AREAS.IDX"}, {true, " AREAS.DAT"}};
    for (const auto& c : cases) {
        disk.Restart({});
        if (c.indexThere) disk.WriteFile("AREAS.IDX", {});
        faults.shouldFail = [](const testing::FileOperation& o) { return o.op == testing::FileOp::kCreate; };
        Keys(1);
        try {
            EnsureAreaFiles(files);
            ADD_FAILURE() << "no fatal error";
        } catch (const files::FatalExit& e) {
            EXPECT_EQ(std::string(e.what()), "Error: " + files::CreateFailureText() + c.named);
        }
        faults.Disarm();
    }
}

// A run stopped after the first of the two new files must not leave an
// AreaFile without its index, which every later run would refuse.
TEST_F(EnsureAreaFilesTest, RunStoppedBetweenTheTwoCreationsIsCompletedNextTime) {
    bool stopped = false;  // from the creation of the second file on, nothing works
    faults.shouldFail = [&](const testing::FileOperation& o) {
        // Once set, the flag stays set, so every later operation fails too and the stopped run
        // cannot tidy up by deleting the index.
        stopped = stopped || (o.op == testing::FileOp::kCreate && o.path == "AREAS.DAT");
        return stopped;
    };
    Keys(1);
    EXPECT_THROW(EnsureAreaFiles(files), files::FatalExit);
    faults.Disarm();
    EXPECT_TRUE(disk.Exists("AREAS.IDX"));
    EXPECT_FALSE(disk.Exists("AREAS.DAT"));
    // The index left alone is a state the next run accepts, so it only has to add AREAS.DAT.
    EXPECT_TRUE(Shown(EnsureAreaFiles(files)));
    EXPECT_TRUE(disk.Exists("AREAS.DAT"));
    EXPECT_TRUE(disk.ReadFile("AREAS.IDX").empty());
}

}  // namespace
}  // namespace af::maint
