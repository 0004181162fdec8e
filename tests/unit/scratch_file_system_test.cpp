// The scratch view that dry runs work on: it refuses what the disk beneath
// would refuse the real run (access to a file, the names of a directory, a
// read-only disk, another file system), holds the locks it takes there,
// and never changes the disk.
#include "platform/scratch_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "simulated_file_system.h"

namespace af::testing {
namespace {

using platform::FileHandle;
using platform::kNoFile;
using platform::LockKind;
using platform::OpenAccess;
using platform::ScratchFileSystem;

// The disk as the cases find it: a board in "b", whose AREAS.DAT the user
// may only read, and another file system at "m".
void Board(SimulatedFileSystem& disk) {
    disk.MakeDirectory("b");
    disk.WriteFile("b/AREAS.DAT", Bytes(224, 1), Durability::kDurable, 0444);
    disk.WriteFile("b/AREAS.IDX", Bytes{1, 0});
    disk.WriteFile("b/AREAS.BAK", Bytes{});
    disk.MakeDirectory("m");
    disk.MakeMountPoint("m");
}

struct RefusalCase {
    const char* name;
    std::function<void(SimulatedFileSystem&)> setUp;
    std::function<int(ScratchFileSystem&)> operation;
    int error;  // what the scratch view answers, as the disk would
};

int OpenFile(ScratchFileSystem& scratch, const char* path, OpenAccess access) {
    FileHandle file = kNoFile;
    const int error = scratch.Open(path, access, true, file);
    if (error == 0) scratch.Close(file);
    return error;
}

int CreateFile(ScratchFileSystem& scratch, const char* path, bool exclusive) {
    FileHandle file = kNoFile;
    const int error = scratch.Create(path, 0644, exclusive, file);
    if (error == 0) scratch.Close(file);
    return error;
}

void Nothing(SimulatedFileSystem&) {}
void FixedNames(SimulatedFileSystem& disk) { disk.SetDirectoryMode("b", 0555); }
void ReadOnlyDisk(SimulatedFileSystem& disk) { disk.Stop(DiskStop::kReadOnly); }

class ScratchRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ScratchRefusals, AreTheDisksAndChangeNothing) {
    const RefusalCase& c = GetParam();
    SimulatedFileSystem disk;
    Board(disk);
    c.setUp(disk);
    const DiskState before = disk.CurrentState();
    ScratchFileSystem scratch(disk);
    EXPECT_EQ(c.operation(scratch), c.error) << std::strerror(c.error);
    EXPECT_EQ(disk.CurrentState(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScratchRefusals,
    ::testing::Values(
        RefusalCase{"ReadOnlyFileRead", Nothing,
                    [](ScratchFileSystem& s) { return OpenFile(s, "b/AREAS.DAT", OpenAccess::kReadOnly); }, 0},
        RefusalCase{"ReadOnlyFileWritten", Nothing,
                    [](ScratchFileSystem& s) { return OpenFile(s, "b/AREAS.DAT", OpenAccess::kReadWrite); }, EACCES},
        RefusalCase{"ReadOnlyFileTruncated", Nothing,
                    [](ScratchFileSystem& s) { return CreateFile(s, "b/AREAS.DAT", false); }, EACCES},
        RefusalCase{"NewFile", Nothing, [](ScratchFileSystem& s) { return CreateFile(s, "b/NEW", true); }, 0},
        RefusalCase{"NewFileInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return CreateFile(s, "b/NEW", true); }, EACCES},
        RefusalCase{"WrittenInPlaceInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return OpenFile(s, "b/AREAS.IDX", OpenAccess::kReadWrite); }, 0},
        RefusalCase{"RenameInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return s.Rename("b/AREAS.IDX", "b/AREAS.BAK"); }, EACCES},
        RefusalCase{"LinkInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return s.Link("b/AREAS.IDX", "b/SECOND"); }, EACCES},
        RefusalCase{"EraseInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return s.Erase("b/AREAS.BAK"); }, EACCES},
        RefusalCase{"ExchangeInFixedDirectory", FixedNames,
                    [](ScratchFileSystem& s) { return s.Exchange("b/AREAS.IDX", "b/AREAS.BAK"); }, EACCES},
        RefusalCase{"ReadOnlyDiskRead", ReadOnlyDisk,
                    [](ScratchFileSystem& s) { return OpenFile(s, "b/AREAS.IDX", OpenAccess::kReadOnly); }, 0},
        RefusalCase{"ReadOnlyDiskWritten", ReadOnlyDisk,
                    [](ScratchFileSystem& s) { return OpenFile(s, "b/AREAS.IDX", OpenAccess::kReadWrite); }, EROFS},
        RefusalCase{"ReadOnlyDiskNewFile", ReadOnlyDisk,
                    [](ScratchFileSystem& s) { return CreateFile(s, "b/NEW", true); }, EROFS},
        RefusalCase{"ReadOnlyDiskRename", ReadOnlyDisk,
                    [](ScratchFileSystem& s) { return s.Rename("b/AREAS.IDX", "b/AREAS.BAK"); }, EROFS},
        RefusalCase{"Rename", Nothing, [](ScratchFileSystem& s) { return s.Rename("b/AREAS.IDX", "b/AREAS.BAK"); },
                    0},
        RefusalCase{"LinkToAnotherFileSystem", Nothing,
                    [](ScratchFileSystem& s) { return s.Link("b/AREAS.IDX", "m/AREAS.IDX"); }, EXDEV},
        RefusalCase{"RenameToAnotherFileSystem", Nothing,
                    [](ScratchFileSystem& s) { return s.Rename("b/AREAS.IDX", "m/AREAS.IDX"); }, EXDEV},
        // A file made in the view is the user's own, and goes where it was made.
        RefusalCase{"NewFileRenamed", Nothing,
                    [](ScratchFileSystem& s) {
                        FileHandle file = kNoFile;
                        if (const int error = s.Create("b/AREAS.$$$", 0644, true, file)) return error;
                        const int mode = s.SetMode(file, 0600);
                        s.Close(file);
                        return mode != 0 ? mode : s.Rename("b/AREAS.$$$", "b/AREAS.IDX");
                    },
                    0}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// The board lock taken through the view is held on the disk, also once the
// file is written in the view, until the view's handle is closed.
TEST(ScratchFileSystem, HoldsTheLocksItTakesUntilClosed) {
    SimulatedFileSystem disk;
    Board(disk);
    ScratchFileSystem scratch(disk);
    FileHandle viewed = kNoFile;
    ASSERT_EQ(scratch.Open("b/AREAS.IDX", OpenAccess::kReadWrite, true, viewed), 0);
    ASSERT_EQ(scratch.Lock(viewed, 1ull << 62, 1, LockKind::kExclusive), 0);
    FileHandle other = kNoFile;
    ASSERT_EQ(disk.Open("b/AREAS.IDX", OpenAccess::kReadWrite, true, other), 0);
    EXPECT_EQ(disk.Lock(other, 1ull << 62, 1, LockKind::kExclusive), EAGAIN);
    std::size_t done = 0;
    const std::uint8_t entry[2] = {7, 0};
    ASSERT_EQ(scratch.WriteAt(viewed, entry, 2, 2, done), 0);
    EXPECT_EQ(disk.Lock(other, 1ull << 62, 1, LockKind::kExclusive), EAGAIN) << "still held once written";
    EXPECT_EQ(disk.ReadFile("b/AREAS.IDX"), (Bytes{1, 0}));
    ASSERT_EQ(scratch.Close(viewed), 0);
    EXPECT_EQ(disk.Lock(other, 1ull << 62, 1, LockKind::kExclusive), 0);
    disk.Close(other);
}

// A read lock is all a file opened for reading takes, as fcntl allows.
TEST(ScratchFileSystem, RefusesAWriteLockOnAFileOpenedForReading) {
    SimulatedFileSystem disk;
    Board(disk);
    ScratchFileSystem scratch(disk);
    FileHandle viewed = kNoFile;
    ASSERT_EQ(scratch.Open("b/AREAS.DAT", OpenAccess::kReadOnly, true, viewed), 0);
    EXPECT_EQ(scratch.Lock(viewed, 1ull << 62, 1, LockKind::kExclusive), EBADF);
    EXPECT_EQ(scratch.Lock(viewed, 1ull << 62, 1, LockKind::kShared), 0);
    scratch.Close(viewed);
}

}  // namespace
}  // namespace af::testing
