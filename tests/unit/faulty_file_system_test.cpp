// The fault-injecting file system itself: it counts and names every
// operation, fails the chosen ones in the chosen way and nothing else.
#include "faulty_file_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/posix_file_system.h"
#include "config_test_fixture.h"
#include "board_directory.h"
#include "byte_files.h"

namespace af::testing {
namespace {

using platform::FileHandle;
using platform::kNoFile;
using platform::OpenAccess;

// Writes an eight-byte FILE for each test and reaches it through the fault-injecting system on top
// of the real one. Walk makes the same four operations each time, so a test can pick one by its
// number: 1 is the open, 2 and 3 are the reads, 4 is the close.
class FaultyFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes("FILE", {1, 2, 3, 4, 5, 6, 7, 8});
    }
    // One open, two reads, one close of FILE; the error of each.
    std::vector<int> Walk() {
        std::vector<int> errors;
        FileHandle f = kNoFile;
        errors.push_back(faulty.Open("FILE", OpenAccess::kReadOnly, true, f));
        std::uint8_t in[8];
        std::size_t done = 0;
        errors.push_back(faulty.ReadAt(f, in, 4, 0, done));
        errors.push_back(faulty.ReadAt(f, in, 4, 4, done));
        errors.push_back(f == kNoFile ? EBADF : faulty.Close(f));
        return errors;
    }

    BoardDirectory dir;
    platform::PosixFileSystem disk;
    // Built on disk, which therefore has to be declared before it: members are constructed in the
    // order of their declaration.
    FaultyFileSystem faulty{disk};
};

TEST_F(FaultyFileSystemTest, FailsTheChosenOperationsOnly) {
    struct Case {
        const char* what;
        std::function<void(FaultyFileSystem&)> arm;
        std::vector<int> errors;
    } cases[] = {
        {"unarmed", [](FaultyFileSystem&) {}, {0, 0, 0, 0}},
        {"the second, once", [](FaultyFileSystem& f) { f.FailAt(2); }, {0, EIO, 0, 0}},
        {"the second, for good", [](FaultyFileSystem& f) { f.FailAt(2, true); }, {0, EIO, EIO, EIO}},
        {"the second read, with its own error",
         [](FaultyFileSystem& f) {
             f.fault.error = ENOSPC;
             // Reads are counted apart from the other operations: the second read is operation 3
             // of the walk, so its error stands third in the list.
             f.FailNth(FileOp::kRead, 2, "FILE");
         },
         {0, 0, ENOSPC, 0}},
        {"reads of another name", [](FaultyFileSystem& f) { f.FailNth(FileOp::kRead, 1, "OTHER"); }, {0, 0, 0, 0}},
        {"the close", [](FaultyFileSystem& f) { f.FailNth(FileOp::kClose, 1); }, {0, 0, 0, EIO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one faulty system, so Disarm has to bring back the default error too:
        // the ENOSPC set for the second read must not show up in the close case, which expects
        // EIO.
        faulty.Disarm();
        c.arm(faulty);
        EXPECT_EQ(Walk(), c.errors);
        // A failed operation is counted too: with the second failing for good, three of the four
        // fail and the count is still 4.
        EXPECT_EQ(faulty.operations, 4);
    }
}

TEST_F(FaultyFileSystemTest, TellsOfEveryOperationBegunAndEverySuccess) {
    faulty.logging = true;
    std::vector<long> succeeded;
    // Called for successes only: operation 3 fails, so it is in the log but not in this list.
    faulty.afterOp = [&](const FileOperation& o) { succeeded.push_back(o.number); };
    faulty.FailAt(3);
    Walk();
    ASSERT_EQ(faulty.log.size(), 4u);
    const FileOp ops[] = {FileOp::kOpen, FileOp::kRead, FileOp::kRead, FileOp::kClose};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(faulty.log[i].number, static_cast<long>(i + 1));
        EXPECT_EQ(faulty.log[i].op, ops[i]);
        EXPECT_EQ(faulty.log[i].path, "FILE") << "an open file is known by the name it was opened under";
    }
    EXPECT_EQ(faulty.log[2].offset, 4u);
    EXPECT_EQ(faulty.log[2].size, 4u);
    EXPECT_EQ(succeeded, (std::vector<long>{1, 2, 4}));
}

// Half of a failing read or write gets through first, as a file ending
// early or a disk filling up would let it.
TEST_F(FaultyFileSystemTest, PartialReadsAndWritesMoveHalfTheirBytes) {
    FileHandle f = kNoFile;
    ASSERT_EQ(faulty.Open("FILE", OpenAccess::kReadWrite, true, f), 0);
    faulty.fault = {ENOSPC, true};
    faulty.FailNth(FileOp::kWrite, 1);
    const std::uint8_t out[4] = {9, 9, 9, 9};
    std::size_t done = 99;
    EXPECT_EQ(faulty.WriteAt(f, out, 4, 8, done), ENOSPC);
    EXPECT_EQ(done, 2u);
    faulty.fault = {EIO, true};
    faulty.FailNth(FileOp::kRead, 1);
    std::uint8_t in[10] = {};
    EXPECT_EQ(faulty.ReadAt(f, in, 10, 0, done), EIO);
    EXPECT_EQ(done, 5u);
    faulty.fault = {EIO, false};
    // Arming again starts a new count: two reads have been asked for by the next line, yet that
    // one is the first that counts, and fails.
    faulty.FailNth(FileOp::kRead, 1);
    EXPECT_EQ(faulty.ReadAt(f, in, 10, 0, done), EIO);
    EXPECT_EQ(done, 0u);
    faulty.Disarm();
    EXPECT_EQ(faulty.ReadAt(f, in, 10, 0, done), 0);
    // The failed write of four bytes at offset 8 still put two on the disk, so the file has grown
    // from 8 to 10 bytes and ends in two nines.
    EXPECT_EQ(Bytes(in, in + done), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(faulty.Close(f), 0);
}

// A failed close still lets the file go, as close(2) does: nothing leaks.
TEST_F(FaultyFileSystemTest, FailedCloseReleasesTheFile) {
    const std::size_t before = OpenDescriptors();
    faulty.FailNth(FileOp::kClose, 1);
    FileHandle f = kNoFile;
    ASSERT_EQ(faulty.Open("FILE", OpenAccess::kReadOnly, true, f), 0);
    EXPECT_EQ(faulty.Close(f), EIO);
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace af::testing
