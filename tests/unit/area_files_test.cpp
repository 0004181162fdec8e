#include <gtest/gtest.h>

#include <filesystem>

#include "maint/area_files.h"
#include "maint_test_support.h"

namespace af::maint {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::ReadIndex;
using testing::WriteBytes;
using testing::WriteIndex;

class EnsureAreaFilesTest : public testing::MaintTest {};

TEST_F(EnsureAreaFilesTest, NeitherFileCreatesBothEmpty) {
    EXPECT_TRUE(EnsureAreaFiles(files));
    ASSERT_TRUE(Exists("AREAS.DAT"));
    ASSERT_TRUE(Exists("AREAS.IDX"));
    EXPECT_EQ(std::filesystem::file_size("AREAS.DAT"), 0u);
    EXPECT_EQ(std::filesystem::file_size("AREAS.IDX"), 0u);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(EnsureAreaFilesTest, OnlyTheIndexGetsAnEmptyAreaFileAndKeepsItsEntries) {
    WriteIndex("AREAS.IDX", {4, 0, 9});
    EXPECT_TRUE(EnsureAreaFiles(files));
    EXPECT_EQ(std::filesystem::file_size("AREAS.DAT"), 0u);
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{4, 0, 9}));
}

TEST_F(EnsureAreaFilesTest, BothPresentAreLeftAlone) {
    WriteBytes("AREAS.DAT", std::vector<std::uint8_t>(448, 0x5A));
    WriteIndex("AREAS.IDX", {1, 2});
    EXPECT_TRUE(EnsureAreaFiles(files));
    EXPECT_EQ(ReadBytes("AREAS.DAT"), std::vector<std::uint8_t>(448, 0x5A));
    EXPECT_EQ(ReadIndex("AREAS.IDX"), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(EnsureAreaFilesTest, AreaFileWithoutIndexIsRefusedAndNothingIsCreated) {
    WriteBytes("AREAS.DAT", std::vector<std::uint8_t>(224, 1));
    Keys(1);
    EXPECT_FALSE(EnsureAreaFiles(files));
    EXPECT_FALSE(Exists("AREAS.IDX"));
    EXPECT_EQ(ReadBytes("AREAS.DAT"), std::vector<std::uint8_t>(224, 1));
    EXPECT_EQ(Beeps(), 1);
    ASSERT_EQ(keys.shots.size(), 1u);
    EXPECT_NE(BoxText(keys.shots[0]).find("AREAS.IDX is missing"), std::string::npos);

    EXPECT_EQ(tk.SavedDepth(), 0u);
}

// A name that exists but cannot be opened (here a directory) is never
// created anew: that would destroy what stands there.
TEST_F(EnsureAreaFilesTest, ExistingFileThatCannotBeOpenedIsNeverTruncated) {
    struct Case {
        const char* unusable;
        bool otherExists;
    } cases[] = {{"AREAS.DAT", true}, {"AREAS.DAT", false}, {"AREAS.IDX", true}, {"AREAS.IDX", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unusable) + (c.otherExists ? " other present" : " other missing"));
        const std::string other = std::string(c.unusable) == "AREAS.DAT" ? "AREAS.IDX" : "AREAS.DAT";
        std::filesystem::create_directory(c.unusable);
        if (c.otherExists) WriteBytes(other, {1, 2});
        keys.shots.clear();
        Keys(1);
        EXPECT_FALSE(EnsureAreaFiles(files));
        EXPECT_TRUE(std::filesystem::is_directory(c.unusable));
        if (c.otherExists) EXPECT_EQ(ReadBytes(other), (std::vector<std::uint8_t>{1, 2}));
        else EXPECT_FALSE(Exists(other));
        ASSERT_EQ(keys.shots.size(), 1u);
        EXPECT_NE(BoxText(keys.shots[0]).find(std::string(c.unusable) + " exists but cannot be opened"),
                  std::string::npos);
        std::filesystem::remove_all(c.unusable);
        std::filesystem::remove_all(other);
    }
}

TEST_F(EnsureAreaFilesTest, CountIgnoresTheLastByteOfAnOddIndex) {
    WriteBytes("AREAS.IDX", {1, 0, 2, 0, 3});
    EXPECT_EQ(CountIndexEntries(files), 2u);
}

TEST_F(EnsureAreaFilesTest, CreateFailureIsFatalWithTheFileName) {
    struct Case {
        bool indexThere;
        const char* named;
    } cases[] = {{false, " AREAS.IDX"}, {true, " AREAS.DAT"}};
    for (const auto& c : cases) {
        std::filesystem::remove("AREAS.DAT");
        std::filesystem::remove("AREAS.IDX");
        if (c.indexThere) WriteIndex("AREAS.IDX", {});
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
        stopped = stopped || (o.op == testing::FileOp::kCreate && o.path == "AREAS.DAT");
        return stopped;
    };
    Keys(1);
    EXPECT_THROW(EnsureAreaFiles(files), files::FatalExit);
    faults.Disarm();
    EXPECT_TRUE(Exists("AREAS.IDX"));
    EXPECT_FALSE(Exists("AREAS.DAT"));
    EXPECT_TRUE(EnsureAreaFiles(files));
    EXPECT_TRUE(Exists("AREAS.DAT"));
    EXPECT_TRUE(ReadBytes("AREAS.IDX").empty());
}

}  // namespace
}  // namespace af::maint
