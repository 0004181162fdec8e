/*
 * Checks the file conventions shared by the program: whether a file exists, how a range of records
 * is locked, and how a failed operation becomes a fatal message. Open descriptors and locks are
 * tested on the real disk, faults on a simulated one. The tests share one rule of the file
 * services: a failure is kept until IOSucceeded reads and clears it, so they read it at the end to
 * show that nothing is left over.
 */
#include "files/file_conventions.h"

#include <gtest/gtest.h>

#include "config_test_fixture.h"

namespace af::files {
namespace {

// The simulated disk lets a test make a chosen operation fail through faults.
class FileConventionsTest : public testing::SimulatedProgramTest {};
// What only the real disk shows: open descriptors, the locks other processes see.
class FileConventionsOnDiskTest : public testing::ProgramTest {};

TEST_F(FileConventionsOnDiskTest, FileExists) {
    Write("AREAS.DAT", std::vector<std::uint8_t>(224, 1));
    Write("EMPTY", {});
    std::filesystem::create_directory(PathOf("SUBDIR"));
    struct Case {
        std::string name;
        bool exists;
    } cases[] = {
        {"AREAS.DAT", true},
        {PathOf("AREAS.DAT"), true},
        {"EMPTY", true},  // shorter than one 128-byte record
        {"", false},
        {"SUBDIR", false},
        {".", false},
        {dir, false},
        {"MISSING.DAT", false},
        {"nodir/AREAS.DAT", false},
        {"Z:\\AREAS.DAT", false},
    };
    // Counted before the loop so that a descriptor left open by any of the names, found or not,
    // shows in the comparison after it.
    const std::size_t before = testing::OpenDescriptors();
    for (const Case& c : cases) {
        EXPECT_EQ(program.files.FileExists(c.name), c.exists) << '"' << c.name << '"';
        EXPECT_TRUE(fs.IOSucceeded()) << "nothing may be left to report: " << c.name;
    }
    EXPECT_EQ(testing::OpenDescriptors(), before) << "the probe must leave no file open";
    EXPECT_EQ(console.tones.size(), 0u);
    EXPECT_TRUE(keys.Empty());
}

// A file whose open or close fails counts as missing, and nothing is shown.
TEST_F(FileConventionsTest, FileExistsWhenTheOpenOrCloseFails) {
    Write("AREAS.DAT", std::vector<std::uint8_t>(224, 1));
    // Shows that the name is found while nothing fails, so that the false answers below come from
    // the injected faults.
    ASSERT_TRUE(program.files.FileExists(PathOf("AREAS.DAT")));
    for (testing::FileOp failing : {testing::FileOp::kOpen, testing::FileOp::kClose}) {
        // Each round replaces the fault of the one before. In the second the open goes through and
        // only the close fails, which must still count as missing.
        faults.shouldFail = [failing](const testing::FileOperation& o) { return o.op == failing; };
        EXPECT_FALSE(program.files.FileExists(PathOf("AREAS.DAT")));
        EXPECT_TRUE(fs.IOSucceeded());
    }
}

TEST_F(FileConventionsOnDiskTest, LockRangeIsInRecordsAndSeenByOtherProcesses) {
    Write("AREAS.DAT", std::vector<std::uint8_t>(224 * 8, 0));
    board::RecordFile file(fs, PathOf("AREAS.DAT"));
    file.OpenExisting(224);
    ASSERT_TRUE(fs.IOSucceeded());

    // With 224-byte records, record 3 starts at byte 3 * 224 = 672 and two records take 448 bytes,
    // so the lock covers bytes 672 to 1119. The probes at 671 and 1120 check the free byte on
    // either side.
    EXPECT_EQ(file.LockRecords(3, 2), 0);
    const std::string path = PathOf("AREAS.DAT");
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 0, 0), (testing::SeenLock{672, 448}));
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 671, 1), std::nullopt);
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 672, 1), (testing::SeenLock{672, 448}));
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 1119, 1), (testing::SeenLock{672, 448}));
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 1120, 1), std::nullopt);

    EXPECT_EQ(file.UnlockRecords(3, 2), 0);
    EXPECT_EQ(testing::LockSeenByOtherProcess(path, 0, 0), std::nullopt);
    file.Close();
    EXPECT_TRUE(fs.IOSucceeded());
}

// The range is computed in 32 bits: the last records of a 16-bit count lie
// far beyond 64 KB and must not wrap to small offsets.
TEST_F(FileConventionsOnDiskTest, LockRangeBeyondSixteenBits) {
    Write("BOARD.CFG", std::vector<std::uint8_t>(16, 0));
    board::RecordFile file(fs, PathOf("BOARD.CFG"));
    file.OpenExisting(6331);
    ASSERT_TRUE(fs.IOSucceeded());
    // The offset is 65535 * 6331 = 414902085; kept to 16 bits it would be 59205. The file has only
    // 16 bytes, which does not matter, since a POSIX lock may lie beyond the end of the file.
    EXPECT_EQ(file.LockRecords(0xFFFF, 1), 0);
    EXPECT_EQ(testing::LockSeenByOtherProcess(PathOf("BOARD.CFG"), 0, 0),
              (testing::SeenLock{0xFFFFL * 6331L, 6331}));
    file.Close();
    EXPECT_TRUE(fs.IOSucceeded());
}

TEST_F(FileConventionsOnDiskTest, LockHeldByAnotherProgramIsReportedNotFatal) {
    Write("SOURCE.CFG", std::vector<std::uint8_t>(10, 0));
    testing::LockHolder other(PathOf("SOURCE.CFG"), 0, 1);
    ASSERT_TRUE(other.Held());
    board::RecordFile file(fs, PathOf("SOURCE.CFG"));
    file.OpenExisting(1);
    ASSERT_TRUE(fs.IOSucceeded());
    // Records are one byte long here, so record 0 is the very byte the other holder has locked,
    // and record 1 is free.
    EXPECT_NE(file.LockRecords(0, 1), 0);
    EXPECT_TRUE(fs.IOSucceeded()) << "a lock's result is returned, not kept for IOSucceeded";
    EXPECT_EQ(file.LockRecords(1, 1), 0);
    file.Close();
    EXPECT_TRUE(fs.IOSucceeded());
}

TEST_F(FileConventionsTest, CheckAfterAFailedOperationIsFatalWithTextAndName) {
    Write("SOURCE.CFG", {});
    board::RecordFile file(fs, PathOf("SOURCE.CFG"));
    file.OpenExisting(1);
    program.files.Check(OpenFailureText(), "SOURCE.CFG");  // succeeded: nothing happens
    std::uint8_t b;
    // The file is empty, so reading even one byte fails and sets the flag that Check looks at.
    file.Read(&b, 1);
    EXPECT_EQ(FatalMessage([&] { program.files.Check(ReadFailureText(), "SOURCE.CFG"); }),
              "Error: Cannot read SOURCE.CFG");
    // Check has used up the read failure, so it cannot be blamed on a later operation.
    EXPECT_TRUE(fs.IOSucceeded());
}

}  // namespace
}  // namespace af::files
