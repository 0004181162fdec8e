// The board as other users set it up: configuration files the sysop may
// only read, and a board directory the sysop cannot write whose files they
// can. Runs in a process of another user than root, for whom permissions
// would not hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board_directory.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "other_user.h"
#include "platform/file_services.h"
#include "platform/posix_file_system.h"
#include "platform/record_files.h"
#include "whole_program_run.h"

namespace af::testing {
namespace {

BoardPath PathNamed(const std::string& name) {
    for (const BoardPath& p : FileTouchingPaths())
        if (p.name == name) return p;
    ADD_FAILURE() << "no path " << name;
    return {};
}

// A run of the path in the child: "" when it ended normally without a box
// that tells of trouble, else what went wrong.
std::string RunsWithoutTrouble(const BoardPath& path) {
    WholeProgram p;
    const RunResult r = p.Run(path.script);
    if (!r.returned) return path.name + ": " + r.escaped;
    for (const std::string& box : r.Boxes())
        if (IsTroubleBox(box)) return path.name + ": " + box;
    return {};
}

// True when another open of the file (for reading only) sees a lock that
// keeps writers out of its first byte, and it is a read lock.
std::string ReadLockOnFirstByte(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    const int rc = fd < 0 ? -1 : ::fcntl(fd, F_OFD_GETLK, &fl);
    if (fd >= 0) ::close(fd);
    if (rc != 0) return "the lock cannot be looked at";
    if (fl.l_type == F_UNLCK) return "no lock";
    return fl.l_type == F_RDLCK ? "" : "a write lock";
}

class Permissions : public ::testing::Test {
protected:
    BoardDirectory dir;
};

// Configuration files the sysop may only read are read, with read locks
// (a write lock needs a file open for writing): start-up and area creation
// go on as with files they could write.
TEST_F(Permissions, ReadOnlyConfigurationsAreRead) {
    const BoardFiles before = WriteBoard();
    ASSERT_EQ(::chmod(".", 0777), 0);
    for (const std::string& name : BoardFileNames()) ASSERT_EQ(::chmod(name.c_str(), 0666), 0) << name;
    for (const char* name : {"SOURCE.CFG", "BOARD.CFG"}) ASSERT_EQ(::chmod(name, 0444), 0);

    EXPECT_EQ(InAnotherUsersProcess([] { return RunsWithoutTrouble(PathNamed("area creation")); }), "");
    EXPECT_GT(ReadBytes("AREAS.DAT").size(), before["AREAS.DAT"]->size()) << "no areas were made";
    EXPECT_EQ(ReadBytes("SOURCE.CFG"), *before["SOURCE.CFG"]);

    EXPECT_EQ(InAnotherUsersProcess([] {
                  platform::PosixFileSystem disk;
                  platform::FileServices fs(disk);
                  platform::RecordFile file(fs, "SOURCE.CFG");
                  file.OpenForReading(1);
                  if (!fs.IOSucceeded()) return std::string("not opened");
                  if (file.LockRecords(0, 1) != 0) return std::string("not locked");
                  return ReadLockOnFirstByte("SOURCE.CFG");
              }),
              "");
}

// A board directory that takes no new file, with files that can be written:
// the settings save and the index rebuild write the files where they stand,
// and say nothing more than when they replace them; no name comes or goes.
TEST_F(Permissions, ReadOnlyDirectoryWithWritableFiles) {
    const BoardFiles before = WriteBoard();
    for (const std::string& name : BoardFileNames()) ASSERT_EQ(::chmod(name.c_str(), 0666), 0) << name;
    const auto names = [] {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(".")) all.push_back(entry.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> namesBefore = names();
    struct stat settingsBefore {};
    ASSERT_EQ(::stat("AREAFORG.SET", &settingsBefore), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);

    // The same runs on a writable copy of the board give what is expected.
    BoardFiles expected;
    {
        BoardDirectory writable;
        before.Restore();
        for (const char* path : {"settings save", "insertion"}) WholeProgram().Run(PathNamed(path).script);
        expected = BoardFiles::Read();
    }

    EXPECT_EQ(InAnotherUsersProcess([] {
                  return RunsWithoutTrouble(PathNamed("settings save")) + RunsWithoutTrouble(PathNamed("insertion"));
              }),
              "");
    ASSERT_EQ(::chmod(".", 0755), 0);
    const BoardFiles now = BoardFiles::Read();
    EXPECT_EQ(now.files, expected.files);
    EXPECT_EQ(names(), namesBefore);
    struct stat settingsNow {};
    ASSERT_EQ(::stat("AREAFORG.SET", &settingsNow), 0);
    EXPECT_EQ(settingsNow.st_ino, settingsBefore.st_ino) << "written where it stands";
}

// In such a directory the index has no backup to go to when there is no
// AREAS.BAK to write: the rebuild stops with its rename failure and the
// index stays as it was.
TEST_F(Permissions, ReadOnlyDirectoryWithoutABackupKeepsTheIndex) {
    const BoardFiles before = WriteBoard();
    std::filesystem::remove("AREAS.BAK");
    for (const char* name : {"AREAFORG.SET", "AREAS.DAT", "AREAS.IDX"}) ASSERT_EQ(::chmod(name, 0666), 0) << name;
    ASSERT_EQ(::chmod(".", 0555), 0);

    const std::string answer = InAnotherUsersProcess([] {
        WholeProgram p;
        const RunResult r = p.Run(PathNamed("insertion").script);
        const std::vector<std::string> boxes = r.Boxes();
        return std::find(boxes.begin(), boxes.end(), "Error: Cannot rename AREAS.IDX to AREAS.BAK") == boxes.end()
                   ? std::string("no rename failure")
                   : std::string();
    });
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(ReadBytes("AREAS.IDX"), *before["AREAS.IDX"]);
    EXPECT_FALSE(std::filesystem::exists("AREAS.BAK"));
    EXPECT_TRUE(Temporaries().empty());
}

}  // namespace
}  // namespace af::testing
