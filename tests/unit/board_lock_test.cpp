// The board lock: one copy at a time changes the board's files. A second
// copy in this process stands in for another program (the lock belongs to
// an open of the area file, not to the process): every change it tries is
// refused with a box saying that nothing was done, and the board stays as
// it was; once the lock is let go, the same keys do what they always do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

#include "board/file_services.h"
#include "board/record_files.h"
#include "board_directory.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "board_rig.h"
#include "byte_files.h"
#include "faulty_file_system.h"
#include "files/board_change.h"
#include "other_user.h"
#include "platform/posix_file_system.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

using namespace std::chrono_literals;

class BoardLockTest : public ::testing::Test {
protected:
    BoardDirectory dir;
    platform::PosixFileSystem disk;
    FaultyFileSystem faults{disk};
    board::FileServices ours{faults};
    platform::PosixFileSystem otherDisk;
    board::FileServices other{otherDisk};
};

constexpr const char* kCarrier = "AREAS.DAT";
constexpr std::uint64_t kLockByte = board::FileServices::kBoardLockByte;

// True when `file` took a lock of `type` on the board lock's byte by `command`
// (F_OFD_SETLK or F_SETLK), as another program could.
bool LockTheByte(int file, short type, int command) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kLockByte);
    fl.l_len = 1;
    return file >= 0 && ::fcntl(file, command, &fl) == 0;
}

TEST_F(BoardLockTest, OneHolderAtATimeAndNestedTakesShareIt) {
    WriteBoard();
    ours.SetBoardLockPatience(100ms);
    ASSERT_EQ(other.LockBoard(kCarrier), 0);
    faults.logging = true;
    EXPECT_EQ(ours.LockBoard(kCarrier), EWOULDBLOCK);
    EXPECT_GT(faults.log.size(), 1u) << "it tries again while its patience lasts";
    ASSERT_TRUE(ours.BoardLockHolder().has_value()) << "the holder is looked up";
    EXPECT_EQ(*ours.BoardLockHolder(), ::geteuid());
    other.UnlockBoard();

    ASSERT_EQ(ours.LockBoard(kCarrier), 0);
    ASSERT_EQ(ours.LockBoard(kCarrier), 0) << "a take within a change that holds it";
    ours.UnlockBoard();
    other.SetBoardLockPatience(0ms);
    EXPECT_EQ(other.LockBoard(kCarrier), EWOULDBLOCK) << "still held by the outer take";
    ours.UnlockBoard();
    EXPECT_EQ(other.LockBoard(kCarrier), 0);
    other.UnlockBoard();
    EXPECT_TRUE(ours.IOSucceeded()) << "nothing is kept for IOSucceeded";
}

// The lock is one byte far past every record: the board program's record
// locks (DOS's 32-bit ranges) never meet it.
TEST_F(BoardLockTest, TheFilesStayFreeForTheBoardProgram) {
    WriteBoard();
    ASSERT_EQ(ours.LockBoard(kCarrier), 0);
    for (const char* name : {"AREAS.DAT", "AREAS.IDX", "AREAFORG.SET"}) {
        platform::FileHandle f = platform::kNoFile;
        ASSERT_EQ(otherDisk.Open(name, platform::OpenAccess::kReadWrite, true, f), 0) << name;
        EXPECT_EQ(otherDisk.Lock(f, 0, std::uint64_t{1} << 32, platform::LockKind::kExclusive), 0) << name;
        EXPECT_EQ(otherDisk.Close(f), 0);
    }
    ours.UnlockBoard();
}

// A board without its area file yet: the directory's lock stands in, and the
// change that makes the file takes the file's lock as it makes it, so a copy
// that comes once the file is there is kept out as well.
TEST_F(BoardLockTest, ANewBoardIsLockedBeforeAndAfterItsAreaFileIsMade) {
    other.SetBoardLockPatience(0ms);
    ASSERT_EQ(ours.LockBoard(kCarrier), 0);
    EXPECT_FALSE(Exists(kCarrier)) << "no file is made for the lock";
    EXPECT_EQ(other.LockBoard(kCarrier), EWOULDBLOCK);
    board::RecordFile made(ours, kCarrier);
    made.Create(224);
    ASSERT_TRUE(ours.IOSucceeded());
    made.Close();
    EXPECT_EQ(other.LockBoard(kCarrier), EWOULDBLOCK) << "the file's lock, taken as it was made";
    ours.UnlockBoard();
    EXPECT_EQ(other.LockBoard(kCarrier), 0);
    other.UnlockBoard();

    // A file made under the name meanwhile by someone who took no lock:
    // the make fails, and what stands there is not cut.
    EXPECT_EQ(::unlink(kCarrier), 0);
    ASSERT_EQ(ours.LockBoard(kCarrier), 0);
    WriteBytes(kCarrier, Bytes(224, 7));
    board::RecordFile late(ours, kCarrier);
    late.Create(224);
    EXPECT_FALSE(ours.IOSucceeded());
    EXPECT_EQ(ours.LastError(), EEXIST);
    EXPECT_FALSE(late.IsOpen());
    EXPECT_EQ(ReadBytes(kCarrier), Bytes(224, 7));
    ours.UnlockBoard();
}

// What a user who may read the board but not write it can do against the
// lock. Taking the directory's flock (the lock of old) or a write lock stops
// nothing; a read lock on the lock's byte does keep a change out, and the
// refusal names that user.
TEST_F(BoardLockTest, AUserWhoMayOnlyReadTheBoardCannotTakeTheLock) {
    WriteBoard();
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chmod(kCarrier, 0644), 0);
    ours.SetBoardLockPatience(0ms);
    {
        AnotherUsersHold reader([] {
            const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (directory < 0 || ::flock(directory, LOCK_EX | LOCK_NB) != 0) return std::string("no flock");
            const int file = ::open(kCarrier, O_RDONLY | O_CLOEXEC);
            if (file < 0 || LockTheByte(file, F_WRLCK, F_OFD_SETLK)) return std::string("a write lock was taken");
            return std::string();
        });
        ASSERT_EQ(reader.Answer(), "");
        EXPECT_EQ(ours.LockBoard(kCarrier), 0) << "a reader's flock and open stop nothing";
        ours.UnlockBoard();
    }
    for (const int lockCommand : {F_OFD_SETLK, F_SETLK}) {
        AnotherUsersHold reader([lockCommand] {
            const int file = ::open(kCarrier, O_RDONLY | O_CLOEXEC);
            return LockTheByte(file, F_RDLCK, lockCommand) ? std::string() : std::string("no read lock");
        });
        ASSERT_EQ(reader.Answer(), "");
        EXPECT_EQ(ours.LockBoard(kCarrier), ::geteuid() == 0 ? EWOULDBLOCK : 0) << "a read lock keeps a change out";
        if (::geteuid() == 0) {
            ASSERT_TRUE(ours.BoardLockHolder().has_value());
            EXPECT_EQ(*ours.BoardLockHolder(), 65534u) << "and is named";
        } else {
            ours.UnlockBoard();
        }
    }
}

// The lock for reading, on a board with its area file and on one without:
// readers share it, and a change and a reader each wait for the other.
TEST_F(BoardLockTest, ReadersShareTheLockAndAChangeWaitsForThemAsTheyForIt) {
    for (const bool carried : {true, false}) {
        SCOPED_TRACE(carried ? "with its area file" : "without its area file");
        if (carried) WriteBoard();
        else ::unlink(kCarrier);
        ours.SetBoardLockPatience(100ms);
        other.SetBoardLockPatience(0ms);

        ASSERT_EQ(other.LockBoardForReading(kCarrier), 0);
        EXPECT_EQ(ours.LockBoardForReading(kCarrier), 0) << "two readers share it";
        EXPECT_EQ(ours.LockBoardForReading(kCarrier), 0) << "and a take within a hold shares it";
        ours.UnlockBoard();
        ours.UnlockBoard();
        EXPECT_EQ(ours.LockBoard(kCarrier), EWOULDBLOCK) << "a reader keeps a change out";
        if (carried) {
            ASSERT_TRUE(ours.BoardLockHolder().has_value()) << "and is named";
            EXPECT_EQ(*ours.BoardLockHolder(), ::geteuid());
        }
        other.UnlockBoard();

        ASSERT_EQ(other.LockBoard(kCarrier), 0);
        EXPECT_EQ(ours.LockBoardForReading(kCarrier), EWOULDBLOCK) << "a change keeps a reader out";
        EXPECT_EQ(ours.LockBoardForReading(kCarrier), EWOULDBLOCK) << "a failed take leaves nothing held";
        other.UnlockBoard();
        ASSERT_EQ(ours.LockBoardForReading(kCarrier), 0) << "once it is let go";
        EXPECT_EQ(other.LockBoardForReading(kCarrier), 0);
        other.UnlockBoard();
        EXPECT_EQ(ours.LockBoard(kCarrier), EDEADLK) << "a read hold is not made a change's";
        ours.UnlockBoard();
        EXPECT_EQ(other.LockBoard(kCarrier), 0) << "every hold let go";
        other.UnlockBoard();
    }
}

// A change that makes the area file holds the directory's lock throughout:
// a reader that comes once the file is there still waits for it.
TEST_F(BoardLockTest, AReaderWaitsForAChangeThatMakesTheAreaFile) {
    other.SetBoardLockPatience(0ms);
    ASSERT_EQ(ours.LockBoard(kCarrier), 0);
    EXPECT_EQ(other.LockBoardForReading(kCarrier), EWOULDBLOCK);
    WriteBytes(kCarrier, Bytes(224, 7));  // made, its own lock not taken yet
    EXPECT_EQ(other.LockBoardForReading(kCarrier), EWOULDBLOCK);
    ours.UnlockBoard();
    EXPECT_EQ(other.LockBoardForReading(kCarrier), 0);
    other.UnlockBoard();
}

// A user who may only read the board takes the lock for reading, and it
// keeps a change out as the lock does.
TEST_F(BoardLockTest, AUserWhoMayOnlyReadTheBoardTakesTheLockForReading) {
    WriteBoard();
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::chmod(kCarrier, 0644), 0);
    ours.SetBoardLockPatience(0ms);
    AnotherUsersHold reader([] {
        // Kept past the return, as the child stays holding the lock.
        static platform::PosixFileSystem readersDisk;
        static board::FileServices services(readersDisk);
        services.SetBoardLockPatience(0ms);
        const int error = services.LockBoardForReading(kCarrier);
        return error == 0 ? std::string() : "refused: " + std::to_string(error);
    });
    ASSERT_EQ(reader.Answer(), "");
    EXPECT_EQ(ours.LockBoard(kCarrier), EWOULDBLOCK);
}

class BoardLockPaths : public ::testing::TestWithParam<BoardPath> {
protected:
    BoardDirectory dir;
};

TEST_P(BoardLockPaths, SecondCopyChangesNothingAndSaysSo) {
    const BoardPath& path = GetParam();
    const BoardFiles before = WriteBoard(path.shape);
    WholeProgram undisturbed;
    const RunResult baseline = undisturbed.Run(path.script);
    ASSERT_TRUE(baseline.returned) << baseline.escaped;
    const BoardFiles after = BoardFiles::Read();
    before.Restore();

    platform::PosixFileSystem otherDisk;
    board::FileServices otherCopy(otherDisk);
    ASSERT_EQ(otherCopy.LockBoard(kCarrier), 0);
    WholeProgram second;
    second.fs.SetBoardLockPatience(0ms);
    // The Global Record form stays open with its edits while the board is
    // busy: here the other copy lets go once the box was shown, and the
    // form's next Esc saves them.
    const bool formWaits = path.name.find("settings save") != std::string::npos;
    second.keys.dropScriptAt = [&](const std::string& box) {
        if (formWaits && box == files::BoardBusyText()) otherCopy.UnlockBoard();
        return IsTroubleBox(box);  // the rest of the keys were meant for a change made
    };
    const RunResult refused = second.Run(path.script);
    ASSERT_TRUE(refused.returned) << refused.escaped;
    int busy = 0;
    for (const std::string& box : refused.Boxes()) {
        busy += box == files::BoardBusyText();
        EXPECT_TRUE(box == files::BoardBusyText() || !IsTroubleBox(box)) << box;
    }
    // A path that only reads the board goes on while another copy changes it.
    const bool changes = after.files != before.files;
    EXPECT_EQ(busy, changes ? 1 : 0) << "one box for the one change";
    // Standard error names the user of the copy that holds the lock; the
    // directory's lock of a board without its area file is not looked up.
    const bool carried = before["AREAS.DAT"].has_value();
    const std::string holder = "held by a process of user " + otherDisk.UserName(::geteuid());
    int named = 0;
    for (const files::FailureCause& cause : second.program.files.Causes().All())
        named += cause.message == files::BoardLockRefusedCause() && cause.reason.find(holder) != std::string::npos;
    EXPECT_EQ(named, changes && carried ? 1 : 0) << holder;
    EXPECT_EQ(BoardFiles::Read().files, formWaits ? after.files : before.files) << "nothing was done while busy";
    otherCopy.UnlockBoard();

    const RunResult next = WholeProgram().Run(path.script);
    ASSERT_TRUE(next.returned) << next.escaped;
    EXPECT_EQ(next.Boxes(), baseline.Boxes());
    EXPECT_EQ(BoardFiles::Read().files, after.files);
}

std::vector<BoardPath> ChangingPaths() {
    std::vector<BoardPath> paths;
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name != "start-up") paths.push_back(p);
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, BoardLockPaths, ::testing::ValuesIn(ChangingPaths()),
                         [](const ::testing::TestParamInfo<BoardPath>& param) { return TestNameOf(param.param.name); });

}  // namespace
}  // namespace af::testing
