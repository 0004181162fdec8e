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
#include <utility>
#include <vector>

#include "board/file_services.h"
#include "board/record_files.h"
#include "board_directory.h"
#include "board_invariants.h"
#include "board_paths.h"
#include "byte_files.h"
#include "other_user.h"
#include "platform/posix_file_system.h"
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
                  board::FileServices fs(disk);
                  board::RecordFile file(fs, "SOURCE.CFG");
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

// A settings file and an index that the sysop write-protected, in a board
// directory they may write: neither is replaced behind its protection; each
// change is refused with the reason, and the file stays as it was.
TEST_F(Permissions, WriteProtectedFilesAreRefusedAlike) {
    const BoardFiles before = WriteBoard();
    ASSERT_EQ(::chmod(".", 0777), 0);
    for (const std::string& name : BoardFileNames()) ASSERT_EQ(::chmod(name.c_str(), 0666), 0) << name;
    for (const char* name : {"AREAFORG.SET", "AREAS.IDX"}) ASSERT_EQ(::chmod(name, 0444), 0);
    const std::string answer = InAnotherUsersProcess([] {
        std::string wrong;
        for (const auto& [path, box] : {std::pair<std::string, std::string>{"settings save", "Error: Cannot open AREAFORG.SET"},
                                        {"insertion", "AREAS.IDX exists but cannot be opened; nothing was done."}}) {
            WholeProgram p;
            const RunResult r = p.Run(PathNamed(path).script);
            const std::vector<std::string> boxes = r.Boxes();
            if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) wrong += path + ": no box \"" + box + "\"; ";
            bool reason = false;
            for (const files::FailureCause& cause : p.program.files.Causes().All()) reason = reason || cause.error == EACCES;
            if (!reason) wrong += path + ": no reason; ";
        }
        return wrong;
    });
    EXPECT_EQ(answer, "");
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_EQ(ReadBytes("AREAFORG.SET"), *before["AREAFORG.SET"]);
    EXPECT_EQ(ReadBytes("AREAS.IDX"), *before["AREAS.IDX"]);
    EXPECT_TRUE(Temporaries().empty());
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

// Links another user planted at the board's names, in a board directory
// that user may write to: shared with their group, or open to all with the
// sticky bit (where they can only take names that are free). The sysop
// (root, here) runs every path: no link of theirs is followed, nothing
// outside the board changes, and the failure names the link and its owner.
// A link of the directory's owner is followed, as the kernel's rule has it.
struct PlantedLinks : Permissions {
    enum class Directory { kGroupWritable, kSticky, kOwnedByThem };

    // A file outside the board that a followed link would lead to.
    struct Victim {
        std::string place = MakeTemporaryDirectory("areaforge-victim");
        std::string path = place + "/PRIVATE";
        Bytes bytes = Bytes(224, 0x42);
        Victim() {
            WriteBytes(path, bytes);
            EXPECT_EQ(::chmod(place.c_str(), 0755), 0);
        }
        ~Victim() { std::filesystem::remove_all(place); }
        std::vector<std::string> Names() const {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(place)) names.push_back(entry.path());
            std::sort(names.begin(), names.end());
            return names;
        }
    };

    // Plants a link at `name` to `victim` as nobody; "" when it stands.
    static std::string Plant(const std::string& name, const std::string& victim, Directory directory) {
        if (directory == Directory::kSticky) std::filesystem::remove(name);  // they may only take a free name
        return InAnotherUsersProcess([&] {
            if (directory != Directory::kSticky && std::filesystem::exists(name) &&
                ::rename(name.c_str(), (name + ".moved").c_str()) != 0)
                return std::string("not moved away");
            return ::symlink(victim.c_str(), name.c_str()) == 0 ? std::string() : std::string("not planted");
        });
    }

    static void OpenTo(Directory directory) {
        switch (directory) {
        case Directory::kGroupWritable:
            ASSERT_EQ(::chown(".", 0, 65534), 0);
            ASSERT_EQ(::chmod(".", 0770), 0);
            break;
        case Directory::kSticky: ASSERT_EQ(::chmod(".", 01777), 0); break;
        case Directory::kOwnedByThem:
            ASSERT_EQ(::chown(".", 65534, 65534), 0);
            ASSERT_EQ(::chmod(".", 0755), 0);
            break;
        }
    }
};

TEST_F(PlantedLinks, AnotherUsersLinkAtABoardNameIsNeverFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
    const std::vector<std::string> names = {"AREAS.DAT", "AREAS.IDX",  "AREAS.BAK",
                                            "AREAFORG.SET", "SOURCE.CFG", "BOARD.CFG"};
    for (const Directory directory : {Directory::kGroupWritable, Directory::kSticky}) {
        for (const std::string& name : names) {
            bool refusalSeen = false;
            for (const BoardPath& path : FileTouchingPaths()) {
                SCOPED_TRACE(name + (directory == Directory::kSticky ? " in a sticky directory" : " in a group's") +
                             ", " + path.name);
                Victim victim;
                const std::vector<std::string> victimNames = victim.Names();
                WriteBoard(path.shape);
                OpenTo(directory);
                ASSERT_EQ(Plant(name, victim.path, directory), "");

                WholeProgram p;
                const RunResult r = p.Run(path.script);
                ASSERT_TRUE(r.returned) << r.escaped;
                EXPECT_EQ(ReadBytes(victim.path), victim.bytes) << "written through the link";
                EXPECT_EQ(victim.Names(), victimNames) << "a file made beside the link's target";
                for (const files::FailureCause& cause : p.program.files.Causes().All()) {
                    if (cause.reason.find("symbolic link") == std::string::npos) continue;
                    refusalSeen = true;
                    EXPECT_NE(cause.reason.find("user nobody"), std::string::npos) << cause.reason;
                    EXPECT_EQ(std::filesystem::path(cause.path).filename(), name) << cause.path;
                    bool troubleShown = false;
                    for (const std::string& box : r.Boxes()) troubleShown = troubleShown || IsTroubleBox(box);
                    EXPECT_TRUE(troubleShown) << "the refusal went unseen";
                }
                ASSERT_EQ(::chmod(".", 0755), 0);
                ::unlink(name.c_str());
                for (const auto& entry : std::filesystem::directory_iterator("."))
                    std::filesystem::remove_all(entry.path());
            }
            EXPECT_TRUE(refusalSeen) << name << ": no path met the link";
        }
    }
}

TEST_F(PlantedLinks, TheDirectoryOwnersLinkIsFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
    Victim victim;
    ASSERT_EQ(::chmod(victim.path.c_str(), 0666), 0);
    WriteBoard();
    OpenTo(Directory::kOwnedByThem);
    ASSERT_EQ(Plant("AREAFORG.SET", victim.path, Directory::kOwnedByThem), "");
    ASSERT_EQ(::chmod(victim.place.c_str(), 0777), 0);  // the save replaces the file beside itself
    WholeProgram p;
    const RunResult r = p.Run(PathNamed("settings save").script);
    ASSERT_TRUE(r.returned) << r.escaped;
    for (const std::string& box : r.Boxes()) EXPECT_FALSE(IsTroubleBox(box)) << box;
    EXPECT_NE(ReadBytes(victim.path), victim.bytes) << "the settings went where the owner's link leads";
    ASSERT_EQ(::chmod(".", 0755), 0);
}

}  // namespace
}  // namespace af::testing
