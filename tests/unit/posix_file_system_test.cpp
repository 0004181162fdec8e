// The real file system, call by call: what each operation answers on the
// names and files the program meets (missing, there, a link, a directory, a
// FIFO), with the error numbers the layers above tell apart.
#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board_directory.h"
#include "byte_files.h"

namespace af::platform {
namespace {

using testing::Bytes;

// Each test works on real names made fresh in SetUp and spelled as relative paths, so the process
// must be standing in the test's own directory. Calls go straight to fs and answer 0 or an errno
// value. Contents and Opened wrap the open and close pairs, so that a test body can check bytes or
// an error without keeping a handle.
class PosixFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteBytes("FILE", {1, 2, 3, 4, 5});
        // A link's text is read relative to the directory holding the link, so the bare name
        // reaches the FILE beside it. symlink does not look at its target, which is why DANGLING
        // can be made to a name that does not exist.
        ASSERT_EQ(::symlink("FILE", "LINK"), 0);
        ASSERT_EQ(::symlink("NOWHERE", "DANGLING"), 0);
        ASSERT_EQ(::mkdir("DIR", 0755), 0);
        // Nothing ever opens the other end. A plain blocking open of the FIFO for reading would
        // therefore hang the test, not fail it.
        ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
    }
    // The file's bytes through the interface itself.
    Bytes Contents(const std::string& name) {
        FileHandle f = kNoFile;
        // A name that cannot be opened gives no bytes, just as an empty file does.
        if (fs.Open(name, OpenAccess::kReadOnly, true, f) != 0) return {};
        // One read from offset 0 must fetch the whole file, so this size is the largest file the
        // helper can show. The tests' files hold a few bytes each.
        Bytes bytes(4096);
        std::size_t done = 0;
        EXPECT_EQ(fs.ReadAt(f, bytes.data(), bytes.size(), 0, done), 0);
        // The buffer is cut to what was read: for the five bytes of SetUp it shrinks from 4096 to
        // 5, so a comparison sees no padding zeros.
        bytes.resize(done);
        EXPECT_EQ(fs.Close(f), 0);
        return bytes;
    }
    // Runs `open`; a handle it gives is closed again.
    int Opened(const std::function<int(FileHandle&)>& open) {
        // Starting from kNoFile is what lets the error branch below show that a failed open left
        // the handle untouched.
        FileHandle f = kNoFile;
        const int error = open(f);
        if (error == 0) EXPECT_EQ(fs.Close(f), 0);
        else EXPECT_EQ(f, kNoFile);
        return error;
    }

    // Declared before fs, so it is constructed first and destroyed last; both exist before SetUp
    // makes its names.
    testing::BoardDirectory dir;
    PosixFileSystem fs;
};

TEST_F(PosixFileSystemTest, OpensAndCreatesByTheKindOfName) {
    struct Case {
        const char* what;
        // The file system comes in as a parameter, so the lambdas in the table need no capture of
        // the fixture.
        std::function<int(FileSystem&, FileHandle&)> open;
        int error;
    } cases[] = {
        {"open a file", [](FileSystem& s, FileHandle& f) { return s.Open("FILE", OpenAccess::kReadWrite, true, f); }, 0},
        {"open a missing name",
         [](FileSystem& s, FileHandle& f) { return s.Open("MISSING", OpenAccess::kReadWrite, true, f); }, ENOENT},
        {"open through a link", [](FileSystem& s, FileHandle& f) { return s.Open("LINK", OpenAccess::kReadOnly, true, f); },
         0},
        {"open a link, not followed",
         [](FileSystem& s, FileHandle& f) { return s.Open("LINK", OpenAccess::kReadOnly, false, f); }, ELOOP},
        {"open a directory", [](FileSystem& s, FileHandle& f) { return s.Open("DIR", OpenAccess::kReadOnly, true, f); },
         EISDIR},
        {"open a FIFO, without waiting",
         [](FileSystem& s, FileHandle& f) { return s.Open("FIFO", OpenAccess::kReadOnly, true, f); }, EINVAL},
        {"create a new file", [](FileSystem& s, FileHandle& f) { return s.Create("NEW", 0644, false, f); }, 0},
        {"create over a file", [](FileSystem& s, FileHandle& f) { return s.Create("FILE", 0644, false, f); }, 0},
        {"create exclusively over a file", [](FileSystem& s, FileHandle& f) { return s.Create("FILE", 0644, true, f); },
         EEXIST},
        {"create exclusively over a link", [](FileSystem& s, FileHandle& f) { return s.Create("LINK", 0644, true, f); },
         EEXIST},
        {"create exclusively over a dangling link",
         [](FileSystem& s, FileHandle& f) { return s.Create("DANGLING", 0644, true, f); }, EEXIST},
        {"create exclusively a new name", [](FileSystem& s, FileHandle& f) { return s.Create("FRESH", 0600, true, f); },
         0},
        {"create over a link, never followed",
         [](FileSystem& s, FileHandle& f) { return s.Create("LINK", 0644, false, f); }, ELOOP},
        {"create over a dangling link, never followed",
         [](FileSystem& s, FileHandle& f) { return s.Create("DANGLING", 0644, false, f); }, ELOOP},
        {"create in a missing directory",
         [](FileSystem& s, FileHandle& f) { return s.Create("NODIR/NEW", 0644, false, f); }, ENOENT},
    };
    // The cases share one directory and run in table order, so each sees what earlier ones left:
    // FILE is already empty when the exclusive create over it is refused, and NEW stays behind.
    for (const Case& c : cases) {
        EXPECT_EQ(Opened([&](FileHandle& f) { return c.open(fs, f); }), c.error) << c.what;
    }
    EXPECT_TRUE(Contents("FILE").empty()) << "a create that is not exclusive truncates";
    FileStatus st;
    // DANGLING points at NOWHERE, so a create that had followed the link would have made that
    // file. Its absence shows that the refusals had no side effect.
    ASSERT_EQ(fs.StatusOf("NOWHERE", false, st), ENOENT) << "an exclusive create never follows a link";
    ASSERT_EQ(fs.StatusOf("FRESH", false, st), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once, before
    // anything else is created.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The mode asked for is cut by the process's mask: 0600 under a mask of 022 stays 0600, under
    // 0277 it becomes 0400. The equality also requires mode to hold permission bits without the
    // file type.
    EXPECT_EQ(st.mode, 0600u & ~static_cast<std::uint32_t>(mask));
}

TEST_F(PosixFileSystemTest, ReadsAndWritesAtOffsets) {
    FileHandle f = kNoFile;
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, f), 0);
    std::size_t done = 0;
    const std::uint8_t more[] = {9, 9, 9};
    // Three bytes at offset 4 overwrite the 5 and extend the file by two: 1 2 3 4 9 9 9, seven
    // bytes. Reading from offset 2 then leaves five to give, though sixteen are asked for.
    EXPECT_EQ(fs.WriteAt(f, more, 3, 4, done), 0);
    EXPECT_EQ(done, 3u);
    std::uint8_t in[16] = {};
    EXPECT_EQ(fs.ReadAt(f, in, sizeof in, 2, done), 0);
    EXPECT_EQ(done, 5u) << "a read past the end gives what there is";
    EXPECT_EQ(Bytes(in, in + 5), (Bytes{3, 4, 9, 9, 9}));
    // Starting wholly past the end is a success with a count of 0, not an error, so callers must
    // look at done.
    EXPECT_EQ(fs.ReadAt(f, in, sizeof in, 100, done), 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(fs.Truncate(f, 2), 0);
    FileStatus st;
    EXPECT_EQ(fs.Status(f, st), 0);
    EXPECT_EQ(st.size, 2u);
    EXPECT_EQ(st.kind, FileKind::kRegular);
    EXPECT_EQ(fs.Flush(f), 0);
    // The mode set on an open file is expected exactly as given, unlike the mode given to a
    // create, which the umask cuts.
    EXPECT_EQ(fs.SetMode(f, 0640), 0);
    EXPECT_EQ(fs.Status(f, st), 0);
    EXPECT_EQ(st.mode, 0640u);
    EXPECT_EQ(fs.SetOwner(f, -1, -1), 0) << "leaving both as they are is always allowed";
    EXPECT_EQ(fs.Close(f), 0);
    EXPECT_EQ(Contents("FILE"), (Bytes{1, 2}));
}

// Locks belong to the open file: two handles of one process conflict as two
// programs would, and a lock never waits.
TEST_F(PosixFileSystemTest, LocksConflictBetweenHandles) {
    FileHandle a = kNoFile, b = kNoFile;
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, a), 0);
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, b), 0);
    // The steps build on each other: each is judged against the locks that the earlier granted
    // ones left standing, so their order matters. A range covers start up to, but not including,
    // start + length: 0 with 10 holds bytes 0 to 9, which refuses byte 5 and leaves byte 10 free.
    struct Step {
        FileHandle* file;
        std::uint64_t start, length;
        LockKind kind;
        bool granted;
    } steps[] = {
        {&a, 0, 10, LockKind::kExclusive, true},
        {&b, 5, 1, LockKind::kExclusive, false},
        {&b, 5, 1, LockKind::kShared, false},
        {&b, 10, 5, LockKind::kExclusive, true},  // beside it, not over it
        {&a, 0, 10, LockKind::kUnlock, true},
        {&b, 5, 1, LockKind::kShared, true},
        {&a, 5, 1, LockKind::kShared, true},  // shared with shared
        {&a, 5, 1, LockKind::kExclusive, false},
        {&a, std::uint64_t{1} << 40, 1, LockKind::kExclusive, true},  // far past the end
    };
    for (const Step& s : steps) {
        const int error = fs.Lock(*s.file, s.start, s.length, s.kind);
        // POSIX lets a system answer a conflicting lock with either of these two numbers, so both
        // count as a refusal.
        if (s.granted) EXPECT_EQ(error, 0) << s.start;
        else EXPECT_TRUE(error == EAGAIN || error == EACCES) << s.start << ": " << std::strerror(error);
    }
    EXPECT_EQ(fs.Close(a), 0);
    EXPECT_EQ(fs.Close(b), 0);
}

// A directory's own lock: one open of it holds it at a time, its files stay
// free to lock, and only a directory can be locked so.
TEST_F(PosixFileSystemTest, DirectoryLocksConflictBetweenOpens) {
    FileHandle first = kNoFile, second = kNoFile;
    ASSERT_EQ(fs.LockDirectory("DIR", first), 0);
    // The second open is refused at once while first is held; waiting would hang here, since the
    // same thread holds both. The handle must stay kNoFile, as it is used again for the next
    // directory.
    EXPECT_EQ(fs.LockDirectory("DIR", second), EWOULDBLOCK);
    EXPECT_EQ(second, kNoFile);
    EXPECT_EQ(fs.LockDirectory(".", second), 0) << "another directory";
    EXPECT_EQ(fs.Close(second), 0);
    FileHandle file = kNoFile;
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, file), 0);
    EXPECT_EQ(fs.Lock(file, 0, 0, LockKind::kExclusive), 0) << "the files in it are not locked";
    EXPECT_EQ(fs.Close(file), 0);
    EXPECT_EQ(fs.Close(first), 0);
    EXPECT_EQ(fs.LockDirectory("DIR", second), 0) << "let go with its close";
    EXPECT_EQ(fs.Close(second), 0);
    EXPECT_EQ(fs.LockDirectory("MISSING", second), ENOENT);
    // A regular file is turned away for its kind. Nothing is closed after these last two calls
    // because a failed one gives no handle.
    EXPECT_EQ(fs.LockDirectory("FILE", second), ENOTDIR);
}

// A link's text and its own owner come from one look at the very link.
TEST_F(PosixFileSystemTest, ALinkIsReadWithItsOwner) {
    // Giving a file to another user takes privilege, so only root does it. lchown changes the link
    // itself and leaves FILE with root, so the owner checked below tells the link from its target;
    // the group argument of -1 leaves the group alone.
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown("LINK", 65534, static_cast<gid_t>(-1)), 0);
    }
    std::string target;
    FileStatus link;
    ASSERT_EQ(fs.ReadLinkWithStatus("LINK", target, link), 0);
    EXPECT_EQ(target, "FILE");
    EXPECT_EQ(link.kind, FileKind::kSymlink);
    EXPECT_EQ(link.owner, ::geteuid() == 0 ? 65534u : ::geteuid());
    EXPECT_EQ(fs.ReadLinkWithStatus("FILE", target, link), EINVAL);
    EXPECT_EQ(fs.ReadLinkWithStatus("MISSING", target, link), ENOENT);
    EXPECT_EQ(fs.EffectiveUser(), ::geteuid());
    EXPECT_EQ(fs.UserName(0), "root");
    // The number fits in 32 unsigned bits but is above the largest signed value, so it must pass
    // through the lookup without turning negative.
    EXPECT_EQ(fs.UserName(4000000000u), "") << "a user the system does not know";
}

// The holder of a lock of an open file (which /proc/locks shows without a
// process) and of a process's lock is found, with its user.
TEST_F(PosixFileSystemTest, TheUserHoldingALockIsFound) {
    FileHandle holder = kNoFile, asker = kNoFile;
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, holder), 0);
    ASSERT_EQ(fs.Open("FILE", OpenAccess::kReadWrite, true, asker), 0);
    // A starting value that the call must overwrite, so that the later comparison shows the user
    // was really filled in.
    std::uint32_t user = 12345;
    EXPECT_EQ(fs.LockHolder(asker, std::uint64_t{1} << 62, 1, user), ENOENT) << "no lock yet";
    // A lock may cover bytes the file does not have, and 2^62 still fits a signed 64-bit offset.
    // The lock is shared, so the search must find holders that only an exclusive request would run
    // into.
    ASSERT_EQ(fs.Lock(holder, std::uint64_t{1} << 62, 1, LockKind::kShared), 0);
    EXPECT_EQ(fs.LockHolder(asker, std::uint64_t{1} << 62, 1, user), 0);
    EXPECT_EQ(user, ::geteuid());
    EXPECT_EQ(fs.LockHolder(asker, 0, 1, user), ENOENT) << "another range";
    EXPECT_EQ(fs.Close(holder), 0);
    EXPECT_EQ(fs.Close(asker), 0);
}

TEST_F(PosixFileSystemTest, NamesAreLinkedRenamedAndErased) {
    FileStatus st;
    EXPECT_EQ(fs.StatusOf("LINK", false, st), 0);
    EXPECT_EQ(st.kind, FileKind::kSymlink);
    EXPECT_EQ(fs.StatusOf("LINK", true, st), 0);
    EXPECT_EQ(st.kind, FileKind::kRegular);
    EXPECT_EQ(st.size, 5u);
    std::string target;
    EXPECT_EQ(fs.ReadLink("LINK", target), 0);
    EXPECT_EQ(target, "FILE");
    EXPECT_EQ(fs.ReadLink("FILE", target), EINVAL);

    testing::WriteBytes("OTHER", {7});
    // Link refuses a name that is taken and leaves it alone, where Rename below replaces it. OTHER
    // must keep its 7 here, since that byte is what shows up under SECOND after the rename.
    EXPECT_EQ(fs.Link("FILE", "OTHER"), EEXIST);
    EXPECT_EQ(fs.Link("FILE", "SECOND"), 0);
    EXPECT_EQ(fs.StatusOf("FILE", false, st), 0);
    EXPECT_EQ(st.links, 2u);
    EXPECT_EQ(fs.Rename("OTHER", "SECOND"), 0) << "a rename replaces the name it goes to";
    EXPECT_EQ(Contents("SECOND"), (Bytes{7}));
    EXPECT_EQ(fs.StatusOf("OTHER", false, st), ENOENT);
    EXPECT_EQ(fs.Rename("MISSING", "ELSE"), ENOENT);
    testing::WriteBytes("THIRD", {9, 9});
    // Without support nothing is swapped and the contents are not compared. The steps after this
    // need only that SECOND and THIRD both exist, which holds either way.
    if (const int error = fs.Exchange("SECOND", "THIRD"); error != EINVAL) {  // EINVAL: not on this file system
        EXPECT_EQ(error, 0);
        EXPECT_EQ(Contents("SECOND"), (Bytes{9, 9}));
        EXPECT_EQ(Contents("THIRD"), (Bytes{7}));
    }
    EXPECT_EQ(fs.Exchange("THIRD", "MISSING"), ENOENT) << "both names must exist";
    EXPECT_EQ(fs.Erase("THIRD"), 0);
    EXPECT_EQ(fs.Erase("SECOND"), 0);
    EXPECT_EQ(fs.Erase("SECOND"), ENOENT);
    EXPECT_EQ(fs.Erase("DANGLING"), 0) << "erasing a link erases the link";

    std::vector<std::string> names;
    EXPECT_EQ(fs.List(".", names), 0);
    // What remains of SetUp's names once DANGLING is erased and the extra files are gone. The
    // comparison fixes the order as well, and leaves no place for the entries "." and "..".
    EXPECT_EQ(names, (std::vector<std::string>{"DIR", "FIFO", "FILE", "LINK"}));
    EXPECT_EQ(fs.List("MISSING", names), ENOENT);
    EXPECT_EQ(fs.FlushDirectory("."), 0);
    EXPECT_EQ(fs.FlushDirectory("MISSING"), ENOENT);
}

// A name without a slash lies in the current directory, so it gives "." and not an empty string.
// When the only slash comes first, the slash itself is kept: /AREAS.IDX gives /, while /a/b/c
// loses its last slash and gives /a/b.
TEST(DirectoryOf, IsThePartBeforeTheLastSlash) {
    struct Case {
        const char* path;
        const char* directory;
    } cases[] = {{"AREAS.IDX", "."}, {"/AREAS.IDX", "/"}, {"board/AREAS.IDX", "board"}, {"/a/b/c", "/a/b"}};
    for (const Case& c : cases) EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}

}  // namespace
}  // namespace af::platform
