// The simulated file system: the POSIX behaviour the program relies on, and
// what a power cut could leave under each model, checked state by state.
#include "simulated_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace af::testing {
namespace {

using platform::FileHandle;
using platform::FileKind;
using platform::FileStatus;
using platform::kNoFile;
using platform::LockKind;
using platform::OpenAccess;

// Throws on a failed operation, so a scenario script stops where it broke.
void Ok(int error, const char* what) {
    // The file system returns its error numbers instead of setting errno, so the number goes
    // straight to strerror.
    if (error != 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(error));
}

// Follows links and asks for writing, so a missing or read-only file throws here. The handle stays
// open until the test closes it, and its locks and the room of an erased file last as long.
FileHandle OpenFile(SimulatedFileSystem& fs, const std::string& path) {
    FileHandle file = kNoFile;
    Ok(fs.Open(path, OpenAccess::kReadWrite, true, file), "open");
    return file;
}

// Creates exclusively: a name that is already taken throws instead of cutting the existing file.
FileHandle CreateFile(SimulatedFileSystem& fs, const std::string& path, std::uint32_t mode = 0644) {
    FileHandle file = kNoFile;
    Ok(fs.Create(path, mode, true, file), "create");
    return file;
}

// Writes at a fixed offset, 0 unless given, and does not append: "NEW" written to a file holding
// "old contents" leaves "NEW contents". A short write on a full disk comes back as an error and
// throws, so the count in done needs no check.
void Write(SimulatedFileSystem& fs, FileHandle file, std::string_view text, std::uint64_t offset = 0) {
    std::size_t done = 0;
    Ok(fs.WriteAt(file, text.data(), text.size(), offset, done), "write");
}

// A state as one line: "sub/ A=abc B=x(600) L->A [A,B]"; a zero byte shows
// as '.', a mode other than 0644 in brackets.
std::string Describe(const DiskState& state) {
    // The parts come in a fixed order: directories, files, symbolic links, then groups of hard
    // links. The expected strings in the tests below depend on it. Directory modes are left out,
    // so two states that differ only there give the same line.
    std::vector<std::string> parts;
    for (const auto& [path, mode] : state.directories) parts.push_back(path + "/");
    for (const auto& [path, file] : state.files) {
        std::string part = path + "=";
        for (const std::uint8_t byte : file.bytes) part += byte == 0 ? '.' : static_cast<char>(byte);
        // Prints the mode as three octal digits: 0600 gives 6, 0 and 0, so the file shows as
        // "A=old(600)".
        if (file.mode != 0644) part += "(" + std::to_string(file.mode >> 6) + std::to_string((file.mode >> 3) & 7) +
                                       std::to_string(file.mode & 7) + ")";
        parts.push_back(part);
    }
    for (const auto& [path, target] : state.symlinks) parts.push_back(path + "->" + target);
    for (const auto& names : state.hardLinks) {
        std::string group = "[";
        // A size above 1 means that a name already follows the opening bracket, so the first name
        // gets no comma.
        for (const auto& name : names) group += (group.size() > 1 ? "," : "") + name;
        parts.push_back(group + "]");
    }
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " ") + part;
    return line;
}

// Being a set, this hides both the order of the states and repeated lines. Tests that care about
// either look at the vector of states itself.
std::set<std::string> Described(const std::vector<DiskState>& states) {
    std::set<std::string> lines;
    for (const auto& state : states) lines.insert(Describe(state));
    return lines;
}

// --- the operations ---

// A small board: a file, a read-only file, a directory, links of each kind
// and a directory that takes no new names.
class SimulatedOperationsTest : public ::testing::Test {
protected:
    // The order matters for "closed": its file is written first, then mode 0555 takes away the
    // right to add or remove names. The links hold their targets as plain text, so "dangling" and
    // the two loop links can be made although nothing can be reached through them.
    SimulatedOperationsTest() {
        fs.WriteFile("A", BytesOf("abc"));
        fs.WriteFile("RO", BytesOf("r"), Durability::kDurable, 0444);
        fs.MakeDirectory("sub");
        fs.MakeDirectory("closed");
        fs.WriteFile("closed/F", BytesOf("f"));
        fs.SetDirectoryMode("closed", 0555);
        fs.MakeSymlink("A", "link");
        fs.MakeSymlink("missing", "dangling");
        fs.MakeSymlink("loop2", "loop1");
        fs.MakeSymlink("loop1", "loop2");
    }
    SimulatedFileSystem fs;
};

// Runs one operation per row and compares the error number it returns. Rows that expect 0 are the
// near neighbours of a refusal and show where it stops: creating over closed/F works, for
// instance, because the directory gets no new name.
TEST_F(SimulatedOperationsTest, EachRefusalHasItsErrorNumber) {
    struct Case {
        const char* what;
        std::function<int(SimulatedFileSystem&)> operation;
        int error;
    };
    // These only give the operations somewhere to put their results; the test looks at nothing but
    // the error number.
    FileHandle file = kNoFile;
    FileStatus status;
    std::string text;
    std::vector<std::string> names;
    // The arguments are captured by value because the returned function outlives this call; file
    // is captured by reference because Open has to write to it.
    const auto open = [&](const char* path, OpenAccess access, bool follow) {
        return [=, &file](SimulatedFileSystem& board) { return board.Open(path, access, follow, file); };
    };
    const auto create = [&](const char* path, bool exclusive) {
        return [=, &file](SimulatedFileSystem& board) { return board.Create(path, 0644, exclusive, file); };
    };
    const Case cases[] = {
        {"open a missing file", open("nothing", OpenAccess::kReadWrite, true), ENOENT},
        {"open below a file", open("A/x", OpenAccess::kReadWrite, true), ENOTDIR},
        {"open a link, not following", open("link", OpenAccess::kReadWrite, false), ELOOP},
        {"open a link, following", open("link", OpenAccess::kReadWrite, true), 0},
        {"open a dangling link", open("dangling", OpenAccess::kReadWrite, true), ENOENT},
        {"open a loop of links", open("loop1", OpenAccess::kReadWrite, true), ELOOP},
        {"open a directory", open("sub", OpenAccess::kReadOnly, true), EISDIR},
        {"open a read-only file to write", open("RO", OpenAccess::kReadWrite, true), EACCES},
        {"open a read-only file to read", open("RO", OpenAccess::kReadOnly, true), 0},
        {"open by an absolute path", open("/sub/../A", OpenAccess::kReadWrite, true), 0},
        {"create exclusively over a file", create("A", true), EEXIST},
        {"create exclusively over a link", create("link", true), EEXIST},
        {"create exclusively over a dangling link", create("dangling", true), EEXIST},
        {"create in a missing directory", create("none/A", true), ENOENT},
        {"create in a closed directory", create("closed/G", true), EACCES},
        {"create over a file in a closed directory", create("closed/F", false), 0},
        {"create over a read-only file", create("RO", false), EACCES},
        {"create over a directory", create("sub", false), EISDIR},
        {"link to a taken name", [](SimulatedFileSystem& board) { return board.Link("A", "link"); }, EEXIST},
        {"link a missing file", [](SimulatedFileSystem& board) { return board.Link("nothing", "B"); }, ENOENT},
        {"link a directory", [](SimulatedFileSystem& board) { return board.Link("sub", "B"); }, EPERM},
        {"link into a closed directory", [](SimulatedFileSystem& board) { return board.Link("A", "closed/A"); }, EACCES},
        {"rename a missing file", [](SimulatedFileSystem& board) { return board.Rename("nothing", "B"); }, ENOENT},
        {"rename over a directory", [](SimulatedFileSystem& board) { return board.Rename("A", "sub"); }, EISDIR},
        {"rename out of a closed directory",
         [](SimulatedFileSystem& board) { return board.Rename("closed/F", "F"); }, EACCES},
        {"rename into a missing directory", [](SimulatedFileSystem& board) { return board.Rename("A", "none/A"); },
         ENOENT},
        {"erase a missing file", [](SimulatedFileSystem& board) { return board.Erase("nothing"); }, ENOENT},
        {"erase a directory", [](SimulatedFileSystem& board) { return board.Erase("sub"); }, EISDIR},
        {"erase in a closed directory", [](SimulatedFileSystem& board) { return board.Erase("closed/F"); }, EACCES},
        {"flush a file as a directory", [](SimulatedFileSystem& board) { return board.FlushDirectory("A"); }, ENOTDIR},
        {"flush a missing directory", [](SimulatedFileSystem& board) { return board.FlushDirectory("none"); }, ENOENT},
        {"list a file", [&](SimulatedFileSystem& board) { return board.List("A", names); }, ENOTDIR},
        {"read a file as a link", [&](SimulatedFileSystem& board) { return board.ReadLink("A", text); }, EINVAL},
        {"status of a dangling link, followed",
         [&](SimulatedFileSystem& board) { return board.StatusOf("dangling", true, status); }, ENOENT},
        {"status of a dangling link itself",
         [&](SimulatedFileSystem& board) { return board.StatusOf("dangling", false, status); }, 0},
        {"status through a closed handle", [&](SimulatedFileSystem& board) { return board.Status(999, status); }, EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each operation gets its own copy of the board, so a row that succeeds, such as one that
        // truncates A, cannot change what the next row finds.
        SimulatedFileSystem copy = fs;
        EXPECT_EQ(c.operation(copy), c.error);
    }
}

// A create that may reuse a file still does not go through a link, whether the link dangles or
// points to a real file, and it leaves the target alone. Over a plain file it empties the file at
// once, before anything is written.
TEST_F(SimulatedOperationsTest, ANonExclusiveCreateRefusesALinkAndTruncatesAFile) {
    FileHandle file = kNoFile;
    EXPECT_EQ(fs.Create("dangling", 0600, false, file), ELOOP);
    EXPECT_FALSE(fs.Exists("missing")) << "the link's target is not made";
    EXPECT_EQ(fs.Create("link", 0600, false, file), ELOOP);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("abc")) << "nor cut";

    ASSERT_EQ(fs.Create("A", 0600, false, file), 0);
    EXPECT_EQ(fs.ReadFile("A"), Bytes{});
    FileStatus status;
    ASSERT_EQ(fs.StatusOf("A", false, status), 0);
    EXPECT_EQ(status.mode, 0644u);  // the existing file keeps its mode
}

// Both names lead to the same inode, so a write through sub/B shows under A, and erasing A takes
// away one name while the bytes stay.
TEST_F(SimulatedOperationsTest, HardLinksShareOneFileAndCountTheirNames) {
    ASSERT_EQ(fs.Link("A", "sub/B"), 0);
    FileStatus a, b;
    ASSERT_EQ(fs.StatusOf("A", true, a), 0);
    ASSERT_EQ(fs.StatusOf("sub/B", true, b), 0);
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(a.links, 2u);

    const FileHandle file = OpenFile(fs, "sub/B");
    Write(fs, file, "X", 1);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("aXc"));
    ASSERT_EQ(fs.Erase("A"), 0);
    // Asked through the open handle, so the count is seen to fall from 2 to 1 on the file itself
    // and not by looking up a name.
    ASSERT_EQ(fs.Status(file, b), 0);
    EXPECT_EQ(b.links, 1u);
    EXPECT_EQ(fs.ReadFile("sub/B"), BytesOf("aXc"));
    // The listing holds the directory's own entries, links included, but not sub/B. It is sorted
    // by byte, so capitals come before small letters; A is gone.
    EXPECT_EQ(fs.NamesIn("."), (std::vector<std::string>{"RO", "closed", "dangling", "link", "loop1", "loop2",
                                                          "sub"}));
}

// A handle stays with the file it was opened on and not with the name: after the rename, B reads
// "abc" while the old handle still reads "bbb".
TEST_F(SimulatedOperationsTest, RenameReplacesInOneStepAndAnOpenReplacedFileLivesOn) {
    fs.WriteFile("B", BytesOf("bbb"));
    FileHandle old = kNoFile;
    ASSERT_EQ(fs.Open("B", OpenAccess::kReadOnly, true, old), 0);
    ASSERT_EQ(fs.Rename("A", "B"), 0);
    EXPECT_FALSE(fs.Exists("A"));
    EXPECT_EQ(fs.ReadFile("B"), BytesOf("abc"));
    char buffer[8] = {};
    std::size_t done = 0;
    // Asks for 8 bytes of a 3-byte file. A short read is no error; done tells how many arrived.
    ASSERT_EQ(fs.ReadAt(old, buffer, sizeof buffer, 0, done), 0);
    EXPECT_EQ(std::string(buffer, done), "bbb");
    // Reading at the end of the file gives success with no bytes, which is how a reader learns
    // that it has reached the end.
    EXPECT_EQ(fs.ReadAt(old, buffer, sizeof buffer, 3, done), 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(fs.Close(old), 0);
    EXPECT_EQ(fs.Close(old), EBADF);
    // The three bytes of the replaced file are given back because its last handle was closed just
    // before. Symbolic links take no room under the default rules.
    EXPECT_EQ(fs.UsedSpace(), 3u + 1u + 1u);  // B, RO, closed/F: the replaced file is gone

    ASSERT_EQ(fs.Link("B", "C"), 0);
    EXPECT_EQ(fs.Rename("B", "C"), 0);  // two names of one file: nothing happens
    EXPECT_TRUE(fs.Exists("B"));
    fs.WriteFile("D", BytesOf("dddd"));
    ASSERT_EQ(fs.Rename("RO", "D"), 0);
    // B and C are one file and count once, 3 bytes. D now holds the single byte of RO, and the old
    // "dddd" went at the rename, as no handle held it.
    EXPECT_EQ(fs.UsedSpace(), 3u + 1u + 1u);  // B (also named C), D, closed/F
}

// A swap is a single change to the names, so a power cut finds it either undone or done, under
// both models. The three refusals at the end cover a missing name, a directory and a directory
// that takes no changes.
TEST_F(SimulatedOperationsTest, AnExchangeSwapsTwoNamesInOneStep) {
    fs.WriteFile("B", BytesOf("bbb"));
    ASSERT_EQ(fs.Exchange("A", "B"), 0);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("bbb"));
    EXPECT_EQ(fs.ReadFile("B"), BytesOf("abc"));
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        const auto states = fs.CrashStates(model);
        ASSERT_EQ(states.size(), 2u) << "swapped or not, never one file under both names";
        // The durable state comes first in the list, so index 0 is the disk before the swap and
        // index 1 the disk after it.
        EXPECT_EQ(states[0].files.at("A").bytes, BytesOf("abc"));
        EXPECT_EQ(states[1].files.at("A").bytes, BytesOf("bbb"));
        EXPECT_EQ(states[1].files.at("B").bytes, BytesOf("abc"));
    }
    EXPECT_EQ(fs.Exchange("A", "nothing"), ENOENT);
    EXPECT_EQ(fs.Exchange("A", "sub"), EPERM);
    EXPECT_EQ(fs.Exchange("A", "closed/F"), EACCES);
}

// Ranges are a start and a length: 0 for 10 covers bytes 0 to 9, so a lock starting at 10 is
// beside it and not over it. A length of 0 reaches without end, which is why a lock from 100
// conflicts at byte 1 << 30.
TEST_F(SimulatedOperationsTest, LocksConflictBetweenHandlesOnly) {
    struct Case {
        const char* what;
        LockKind first;
        std::uint64_t firstStart, firstLength;
        LockKind second;
        std::uint64_t secondStart, secondLength;
        int error;
    };
    const Case cases[] = {
        {"shared beside shared", LockKind::kShared, 0, 10, LockKind::kShared, 5, 10, 0},
        {"exclusive over shared", LockKind::kShared, 0, 10, LockKind::kExclusive, 5, 10, EAGAIN},
        {"shared over exclusive", LockKind::kExclusive, 0, 10, LockKind::kShared, 9, 1, EAGAIN},
        {"exclusive beside exclusive", LockKind::kExclusive, 0, 10, LockKind::kExclusive, 10, 10, 0},
        {"to any length reaches far", LockKind::kExclusive, 100, 0, LockKind::kShared, 1u << 30, 1, EAGAIN},
        {"far below any length", LockKind::kExclusive, 100, 0, LockKind::kExclusive, 0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedFileSystem copy = fs;
        const FileHandle one = OpenFile(copy, "A");
        const FileHandle two = OpenFile(copy, "A");
        ASSERT_EQ(copy.Lock(one, c.firstStart, c.firstLength, c.first), 0);
        EXPECT_EQ(copy.Lock(one, c.secondStart, c.secondLength, c.second), 0);  // its own locks never conflict
        // The second lock may have changed the kind of the overlapping bytes, so handle one is
        // brought back to exactly its first lock: take the first range, free the second, then take
        // the first again. For 0 to 9 and 5 to 14, freeing the second leaves 0 to 4, and the last
        // call restores 5 to 9.
        ASSERT_EQ(copy.Lock(one, c.firstStart, c.firstLength, c.first), 0);
        ASSERT_EQ(copy.Lock(one, c.secondStart, c.secondLength, LockKind::kUnlock), 0);
        ASSERT_EQ(copy.Lock(one, c.firstStart, c.firstLength, c.first), 0);
        EXPECT_EQ(copy.Lock(two, c.secondStart, c.secondLength, c.second), c.error);
        ASSERT_EQ(copy.Lock(one, c.firstStart, c.firstLength, LockKind::kUnlock), 0);
        // The same request, refused or granted before, must pass once handle one has let go.
        EXPECT_EQ(copy.Lock(two, c.secondStart, c.secondLength, c.second), 0);
    }
}

// Unlocking part of a range splits it, and closing a handle frees whatever it still holds. Other
// handles on the same file keep their own locks.
TEST_F(SimulatedOperationsTest, LocksGoWithTheirHandle) {
    const FileHandle one = OpenFile(fs, "A");
    const FileHandle two = OpenFile(fs, "A");
    FileHandle reader = kNoFile;
    ASSERT_EQ(fs.Open("A", OpenAccess::kReadOnly, true, reader), 0);
    // An exclusive lock needs a handle open for writing, so a read-only handle gets EBADF even
    // though nobody holds the range.
    EXPECT_EQ(fs.Lock(reader, 0, 1, LockKind::kExclusive), EBADF);
    ASSERT_EQ(fs.Lock(one, 0, 10, LockKind::kExclusive), 0);
    // Unlocking the middle leaves both ends locked.
    ASSERT_EQ(fs.Lock(one, 4, 2, LockKind::kUnlock), 0);
    // Handle one still holds 0 to 3 and 6 to 9, so bytes 4 and 5 are free while 3 and 6 on either
    // side are refused.
    EXPECT_EQ(fs.Lock(two, 4, 2, LockKind::kExclusive), 0);
    EXPECT_EQ(fs.Lock(two, 3, 1, LockKind::kShared), EAGAIN);
    EXPECT_EQ(fs.Lock(two, 6, 1, LockKind::kShared), EAGAIN);
    ASSERT_EQ(fs.Close(one), 0);
    // Passes because closing one freed both ends; the bytes 4 and 5 that two already holds do not
    // stand in its own way.
    EXPECT_EQ(fs.Lock(two, 0, 10, LockKind::kExclusive), 0);
}

// Room is counted in bytes of growth. A starts at 3 bytes with 5 free: "defg" at offset 3 takes
// four, then only the "h" of "hij" fits, so the call reports both ENOSPC and one byte done.
TEST_F(SimulatedOperationsTest, AFullDiskTakesWhatFitsAndSaysSo) {
    fs.SetFreeSpace(5);
    const FileHandle file = OpenFile(fs, "A");
    std::size_t done = 0;
    EXPECT_EQ(fs.WriteAt(file, "defg", 4, 3, done), 0);
    EXPECT_EQ(fs.WriteAt(file, "hij", 3, 7, done), ENOSPC);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("abcdefgh"));
    EXPECT_EQ(fs.WriteAt(file, "ABCDEFGH", 8, 0, done), 0);  // overwriting needs no room
    // The file is 8 bytes long and the disk is full, so growing it by a single byte fails just as
    // a write would.
    EXPECT_EQ(fs.Truncate(file, 9), ENOSPC);
    FileHandle other = kNoFile;
    // An empty file can still be made, since names and files cost nothing until SetSpaceRules says
    // otherwise; its first byte does not fit.
    ASSERT_EQ(fs.Create("B", 0644, true, other), 0);
    EXPECT_EQ(fs.WriteAt(other, "x", 1, 0, done), ENOSPC);
    EXPECT_EQ(done, 0u);
    // Room comes back when a file goes, not before its last handle does.
    ASSERT_EQ(fs.Erase("A"), 0);
    // A has no name any more, but the handle still holds its 8 bytes, so there is no room yet. The
    // close on the next line gives it back.
    EXPECT_EQ(fs.WriteAt(other, "x", 1, 0, done), ENOSPC);
    ASSERT_EQ(fs.Close(file), 0);
    EXPECT_EQ(fs.WriteAt(other, "x", 1, 0, done), 0);
    // Without a capacity there is no limit, so growing to a megabyte succeeds.
    fs.SetCapacity(std::nullopt);
    EXPECT_EQ(fs.Truncate(other, 1u << 20), 0);
}

// The two refusals differ: a write gives EBADF, a truncation EINVAL. Changing the mode needs no
// write access, so it works through the same handle, and the size shows that the contents were
// left alone.
TEST_F(SimulatedOperationsTest, ReadOnlyHandlesRefuseChanges) {
    FileHandle file = kNoFile;
    ASSERT_EQ(fs.Open("A", OpenAccess::kReadOnly, true, file), 0);
    std::size_t done = 0;
    EXPECT_EQ(fs.WriteAt(file, "x", 1, 0, done), EBADF);
    EXPECT_EQ(fs.Truncate(file, 0), EINVAL);
    EXPECT_EQ(fs.SetMode(file, 0600), 0);
    FileStatus status;
    ASSERT_EQ(fs.Status(file, status), 0);
    EXPECT_EQ(status.mode, 0600u);
    EXPECT_EQ(status.size, 3u);
}

// --- durability and power cuts ---

using Script = std::function<void(SimulatedFileSystem&)>;

// A and B durable, as set up before each scenario.
SimulatedFileSystem Board() {
    // WriteFile makes its files durable when nothing else is asked, so a scenario's unflushed
    // changes are only those its own script makes.
    SimulatedFileSystem fs;
    fs.WriteFile("A", BytesOf("old"));
    fs.WriteFile("B", BytesOf("b"));
    return fs;
}

// Writes a new A under T the safe way, up to the rename (no directory flush).
void ReplaceAWithoutDirectoryFlush(SimulatedFileSystem& fs, bool flushData) {
    // With flushData false, the rename can reach the disk before the data. That is how a power cut
    // can leave "A= B=b", an empty A where the old contents stood.
    const FileHandle file = CreateFile(fs, "T");
    Write(fs, file, "new");
    if (flushData) Ok(fs.Flush(file), "flush");
    Ok(fs.Close(file), "close");
    Ok(fs.Rename("T", "A"), "rename");
}

// Compares the whole set of states, so a state too many fails as surely as one missing. In the
// lines, "." is a byte inside the file's size whose data did not land: "T=..." is a T of three
// bytes with nothing of "new" in it.
TEST(SimulatedCrashStates, EachScenarioLeavesExactlyTheseStates) {
    struct Case {
        const char* what;
        Script script;
        std::set<std::string> ordered;
        std::set<std::string> reordering;  // empty: as ordered
    };
    const Case cases[] = {
        {"a flushed write",
         [](SimulatedFileSystem& fs) {
             // After the flush there is nothing left to lose, so one state remains and the old
             // contents are not among them.
             const FileHandle file = OpenFile(fs, "A");
             Write(fs, file, "NEW");
             Ok(fs.Flush(file), "flush");
         },
         {"A=NEW B=b"}, {}},
        {"a write after a flush",
         [](SimulatedFileSystem& fs) {
             // The flush splits the run: "OL" is in each state, and only the added "!" is open.
             // Under reordering the new size can land without its byte, which gives "OLd.".
             const FileHandle file = OpenFile(fs, "A");
             Write(fs, file, "OL");
             Ok(fs.Flush(file), "flush");
             Write(fs, file, "!", 3);
         },
         {"A=OLd B=b", "A=OLd! B=b"},
         {"A=OLd B=b", "A=OLd! B=b", "A=OLd. B=b"}},
        {"two unflushed writes to one file",
         [](SimulatedFileSystem& fs) {
             // In the ordered model the second write to a file does not land without the first, so
             // "olD" appears only under reordering.
             const FileHandle file = OpenFile(fs, "A");
             Write(fs, file, "O");
             Write(fs, file, "D", 2);
         },
         {"A=old B=b", "A=Old B=b", "A=OlD B=b"},
         {"A=old B=b", "A=Old B=b", "A=OlD B=b", "A=olD B=b"}},
        {"writes to two files",
         [](SimulatedFileSystem& fs) {
             // Writes to different files do not wait for each other even in the ordered model, so
             // B can be new while A is still old.
             Write(fs, OpenFile(fs, "A"), "O");
             Write(fs, OpenFile(fs, "B"), "B");
         },
         {"A=old B=b", "A=Old B=b", "A=old B=B", "A=Old B=B"}, {}},
        {"a truncation",
         [](SimulatedFileSystem& fs) { Ok(fs.Truncate(OpenFile(fs, "A"), 1), "truncate"); },
         {"A=old B=b", "A=o B=b"}, {}},
        {"a mode change",
         [](SimulatedFileSystem& fs) { Ok(fs.SetMode(OpenFile(fs, "A"), 0600), "mode"); },
         {"A=old B=b", "A=old(600) B=b"}, {}},
        {"a replacement, its data flushed, the directory not",
         [](SimulatedFileSystem& fs) { ReplaceAWithoutDirectoryFlush(fs, true); },
         {"A=old B=b", "A=old B=b T=new", "A=new B=b"}, {}},
        {"a replacement, nothing flushed",
         [](SimulatedFileSystem& fs) { ReplaceAWithoutDirectoryFlush(fs, false); },
         {"A=old B=b", "A=old B=b T=", "A=old B=b T=new", "A= B=b", "A=new B=b"},
         {"A=old B=b", "A=old B=b T=", "A=old B=b T=new", "A=old B=b T=...", "A= B=b", "A=new B=b", "A=... B=b"}},
        {"a replacement, all flushed",
         [](SimulatedFileSystem& fs) {
             // The directory flush is what makes the new name last. Without it, as two cases
             // above, the old A and a left-over T are possible too.
             ReplaceAWithoutDirectoryFlush(fs, true);
             Ok(fs.FlushDirectory("."), "flush directory");
         },
         {"A=new B=b"}, {}},
        {"two renames",
         [](SimulatedFileSystem& fs) {
             // Changes to names land in order in the ordered model; reordering also allows the
             // second rename without the first.
             Ok(fs.Rename("A", "A2"), "rename");
             Ok(fs.Rename("B", "B2"), "rename");
         },
         {"A=old B=b", "A2=old B=b", "A2=old B2=b"},
         {"A=old B=b", "A2=old B=b", "A2=old B2=b", "A=old B2=b"}},
        {"a rename after a flushed directory",
         [](SimulatedFileSystem& fs) {
             // The flush between them makes the first rename durable, so B2 can no longer appear
             // beside the old name A, even under reordering.
             Ok(fs.Rename("A", "A2"), "rename");
             Ok(fs.FlushDirectory("."), "flush directory");
             Ok(fs.Rename("B", "B2"), "rename");
         },
         {"A2=old B=b", "A2=old B2=b"}, {}},
        {"a rename back and forth",
         [](SimulatedFileSystem& fs) {
             // The second rename needs the name that the first one made, so they cannot change
             // places. With both done the disk looks as it did at the start, which leaves two
             // states and not three.
             Ok(fs.Rename("A", "C"), "rename");
             Ok(fs.Rename("C", "A"), "rename");
         },
         {"A=old B=b", "B=b C=old"}, {}},
        {"an erasure", [](SimulatedFileSystem& fs) { Ok(fs.Erase("A"), "erase"); }, {"A=old B=b", "B=b"}, {}},
        {"a link", [](SimulatedFileSystem& fs) { Ok(fs.Link("A", "L"), "link"); },
         {"A=old B=b", "A=old B=b L=old [A,L]"}, {}},
        {"a link to a new file stands on its creation",
         [](SimulatedFileSystem& fs) {
             // U cannot exist without the file it names, so no state has U but not T, even under
             // reordering.
             CreateFile(fs, "T");
             Ok(fs.Link("T", "U"), "link");
         },
         {"A=old B=b", "A=old B=b T=", "A=old B=b T= U= [T,U]"}, {}},
        {"a file made in another directory",
         [](SimulatedFileSystem& fs) {
             // MakeDirectory is durable at once, which is why "sub/" is in both states, while the
             // new name inside it waits for a flush of sub.
             fs.MakeDirectory("sub");
             CreateFile(fs, "sub/N");
             Ok(fs.FlushDirectory("."), "flush directory");  // not the one holding N
         },
         {"sub/ A=old B=b", "sub/ A=old B=b sub/N="}, {}},
        {"a file written by the test, not flushed",
         [](SimulatedFileSystem& fs) { fs.WriteFile("W", BytesOf("w"), Durability::kVolatile); },
         {"A=old B=b", "A=old B=b W=", "A=old B=b W=w"},
         {"A=old B=b", "A=old B=b W=", "A=old B=b W=w", "A=old B=b W=."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh board for each scenario, so nothing unflushed carries over from the one before.
        SimulatedFileSystem fs = Board();
        c.script(fs);
        EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), c.ordered);
        EXPECT_EQ(Described(fs.CrashStates(CrashModel::kReordering)),
                  c.reordering.empty() ? c.ordered : c.reordering);
    }
}

// A busy run: files made, written, linked, renamed and erased, some of it
// flushed; then what holds for every state.
void BusyRun(SimulatedFileSystem& fs) {
    // KEPT is made, written and flushed first, contents and name, so it serves as the fixed point
    // that no power cut may touch. What follows stays unflushed.
    fs.MakeDirectory("sub");
    const FileHandle kept = CreateFile(fs, "KEPT");
    Write(fs, kept, "durable");
    Ok(fs.Flush(kept), "flush");
    Ok(fs.FlushDirectory("."), "flush directory");
    const FileHandle a = OpenFile(fs, "A");
    Write(fs, a, "0123456789", 0);
    // A gets a second name in another directory and B moves there, so these changes touch two
    // directories at once.
    Ok(fs.Link("A", "sub/A"), "link");
    Ok(fs.Rename("B", "sub/B"), "rename");
    const FileHandle t = CreateFile(fs, "T", 0600);
    Write(fs, t, "tmp");
    // Cuts A, ten bytes after the write above, to "0123".
    Ok(fs.Truncate(a, 4), "truncate");
    // T is erased while its handle is still open and closed afterwards, so it can show up in a
    // crash state but not in the current one.
    Ok(fs.Erase("T"), "erase");
    Ok(fs.Close(t), "close");
    // "durable" is seven bytes long, so this adds an eighth after the flush, and it alone may be
    // missing.
    Write(fs, kept, "!", 7);
}

// Rules that hold for the list under both models: it starts with the durable state, contains the
// current one and repeats none. Asking again gives the same list, so the call changes nothing and
// an index into the list keeps its meaning.
TEST(SimulatedCrashStates, EveryStateListedOnceFromTheDurableOneToTheCurrentOne) {
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        SCOPED_TRACE(model == CrashModel::kOrdered ? "ordered" : "reordering");
        SimulatedFileSystem fs = Board();
        BusyRun(fs);
        const auto states = fs.CrashStates(model);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.front(), fs.DurableState());
        EXPECT_NE(std::find(states.begin(), states.end(), fs.CurrentState()), states.end());
        EXPECT_EQ(std::set<DiskState>(states.begin(), states.end()).size(), states.size());
        EXPECT_EQ(fs.CrashStates(model), states);
        for (const DiskState& state : states) {
            // The flushed file and its flushed name are in every state; its
            // unflushed last byte may be there or not.
            ASSERT_EQ(state.files.count("KEPT"), 1u) << Describe(state);
            const std::string kept(state.files.at("KEPT").bytes.begin(), state.files.at("KEPT").bytes.end());
            // The length 8 is given because the text holds a zero byte and would otherwise end
            // before it. This is the case where the longer size landed without the "!".
            EXPECT_TRUE(kept == "durable" || kept == "durable!" || kept == std::string("durable\0", 8)) << kept;
            // B is under one of its names, never neither nor both.
            EXPECT_EQ(state.files.count("B") + state.files.count("sub/B"), 1u) << Describe(state);
        }
    }
}

// Takes the three kinds of flush the run needs: the data of A, the data of KEPT, and the names in
// both directories.
TEST(SimulatedCrashStates, OnceAllIsFlushedOnlyTheCurrentStateIsLeft) {
    SimulatedFileSystem fs = Board();
    BusyRun(fs);
    const DiskState current = fs.CurrentState();
    // A and sub/A are one file, so flushing it through one name covers the data seen under both.
    FileHandle a = OpenFile(fs, "A");
    FileHandle kept = OpenFile(fs, "KEPT");
    Ok(fs.Flush(a), "flush");
    Ok(fs.Flush(kept), "flush");
    Ok(fs.FlushDirectory("sub"), "flush directory");
    // B left "." for sub, so flushing sub alone is not enough to settle the move.
    EXPECT_NE(fs.UnflushedChanges(), 0u);  // the rename out of "." is not durable yet
    Ok(fs.FlushDirectory("."), "flush directory");
    EXPECT_EQ(fs.UnflushedChanges(), 0u);
    EXPECT_EQ(fs.DurableState(), current);
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        EXPECT_EQ(fs.CrashStates(model), std::vector<DiskState>{current});
    }
}

// The order that replaces a file whole: write T, flush its data, flush the directory, then rename.
// The rename is then the only open change.
TEST(SimulatedCrashStates, ARenameOverAFileLeavesTheOldOrTheNewNeverNeither) {
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        SimulatedFileSystem fs = Board();
        const FileHandle file = CreateFile(fs, "T");
        Write(fs, file, "new");
        Ok(fs.Flush(file), "flush");
        Ok(fs.FlushDirectory("."), "flush directory");
        Ok(fs.Rename("T", "A"), "rename");
        for (const DiskState& state : fs.CrashStates(model)) {
            ASSERT_EQ(state.files.count("A"), 1u) << Describe(state);
            const Bytes& a = state.files.at("A").bytes;
            EXPECT_TRUE(a == BytesOf("old") || a == BytesOf("new")) << Describe(state);
        }
        // Either T is still there beside the old A, or it has become A. Without the directory
        // flush before the rename there would be a third state, with no T at all.
        EXPECT_EQ(fs.CrashStates(model).size(), 2u);
    }
}

// Sixteen files whose writes may each land or not give 2^16 = 65536 combinations even with the
// names all in place, so the list is cut to a limit and must still hold the most telling states.
TEST(SimulatedCrashStates, TooManyCombinationsGiveABoundedFixedCover) {
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        SCOPED_TRACE(model == CrashModel::kOrdered ? "ordered" : "reordering");
        SimulatedFileSystem fs;
        std::vector<std::string> made;
        for (int i = 0; i < 16; ++i) {
            // Names run from FA to FP, already in sorted order, and each file holds its own name.
            const std::string name = std::string("F") + static_cast<char>('A' + i);
            Write(fs, CreateFile(fs, name), name);
            made.push_back(name);
        }
        const auto cover = fs.CrashStates(model);
        EXPECT_LE(cover.size(), SimulatedFileSystem::kDefaultStateLimit);
        // The two ends come first, so even a very small limit keeps the durable and the current
        // state.
        EXPECT_EQ(cover.at(0), fs.DurableState());
        EXPECT_EQ(cover.at(1), fs.CurrentState());
        // Each cut in the order of the changes is among them: the first i
        // files made and written.
        const auto lines = Described(cover);
        std::string cut;
        for (const auto& name : made) {
            // Grows the expected line by one file a round: "FA=FA", then "FA=FA FB=FB". It matches
            // Describe's output because the files were made in the order in which Describe lists
            // them.
            cut += (cut.empty() ? "" : " ") + name + "=" + name;
            EXPECT_EQ(lines.count(cut), 1u) << cut;
        }
        // A smaller limit shortens the same list and does not choose anew, so states found under a
        // low limit are found again under a higher one.
        const auto few = fs.CrashStates(model, 5);
        ASSERT_EQ(few.size(), 5u);
        EXPECT_TRUE(std::equal(few.begin(), few.end(), cover.begin()));
    }
}

// The chosen state becomes the whole disk: current and durable at once, nothing pending, and the
// handles from before the cut are dead.
TEST(SimulatedCrashStates, APowerCutStartsANewRunOnTheChosenState) {
    SimulatedFileSystem fs = Board();
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, "NEW");
    Ok(fs.Rename("B", "C"), "rename");
    const auto states = fs.CrashStates(CrashModel::kReordering);
    // Two independent changes, the write and the rename, each landed or not: 2 times 2.
    ASSERT_EQ(states.size(), 4u);
    // The choice may be larger than the list, as it wraps round: 6 modulo 4 picks states[2]. A
    // test can pass an arbitrary number without counting the states first.
    const DiskState left = fs.PowerCut(CrashModel::kReordering, 6);
    EXPECT_EQ(left, states[2]);
    EXPECT_EQ(fs.CurrentState(), left);
    EXPECT_EQ(fs.DurableState(), left);
    EXPECT_EQ(fs.UnflushedChanges(), 0u);
    EXPECT_EQ(fs.OpenFiles(), 0u);
    std::size_t done = 0;
    EXPECT_EQ(fs.WriteAt(file, "x", 1, 0, done), EBADF);
}

// A killed process loses its handles but not its writes, as these are already with the system. The
// result is the current state, not one of the states a power cut could leave.
TEST(SimulatedCrashStates, AKillLeavesAllTheCallsDidFlushedOrNot) {
    SimulatedFileSystem fs = Board();
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, "NEW");
    // Arms an EIO for the next flush, so the write is lost as far as the disk goes and the kill
    // has to keep it all the same.
    fs.FailFlush({EIO, 1, ""});
    EXPECT_EQ(fs.Flush(file), EIO);  // lost for the disk, not for a kill
    Ok(fs.Rename("B", "C"), "rename");
    const DiskState left = fs.Kill();
    EXPECT_EQ(Describe(left), "A=NEW C=b");
    // After the kill the disk counts as settled: what the process had done, lost flush included,
    // is now the durable state.
    EXPECT_EQ(fs.DurableState(), left);
    EXPECT_EQ(fs.OpenFiles(), 0u);
}

// Takes a disk with directories, modes, links of both kinds and a file with a zero byte, turns it
// into a DiskState and builds a second file system from that. Nothing may be lost on the way.
TEST(SimulatedCrashStates, AStateBecomesTheSameDiskAgain) {
    SimulatedFileSystem fs;
    // Makes the missing parent as well, so sub exists for the file on the next line.
    fs.MakeDirectory("sub/deeper", 0700);
    fs.WriteFile("sub/A", BytesOf("a"), Durability::kDurable, 0600);
    fs.WriteFile("Z", {0, 1, 2});
    fs.MakeSymlink("sub/A", "L");
    ASSERT_EQ(fs.Link("sub/A", "sub/deeper/A"), 0);
    ASSERT_EQ(fs.Link("Z", "Y"), 0);
    // Link leaves its new name unflushed, and each of the two lies in a different directory, so
    // both are flushed.
    ASSERT_EQ(fs.FlushDirectory("sub/deeper"), 0);
    ASSERT_EQ(fs.FlushDirectory("."), 0);
    const DiskState state = fs.CurrentState();
    EXPECT_EQ(state.symlinks, (std::map<std::string, std::string>{{"L", "sub/A"}}));
    // There is one group for each file with several names. Names are sorted within a group and the
    // groups among themselves, so equal disks give equal states.
    EXPECT_EQ(state.hardLinks, (std::vector<std::vector<std::string>>{{"Y", "Z"}, {"sub/A", "sub/deeper/A"}}));
    EXPECT_EQ(state.directories.at("sub/deeper"), 0700u);
    SimulatedFileSystem again(state);
    EXPECT_EQ(again.CurrentState(), state);
    EXPECT_EQ(again.DurableState(), state);
    FileStatus one, two;
    ASSERT_EQ(again.StatusOf("Y", true, one), 0);
    ASSERT_EQ(again.StatusOf("Z", true, two), 0);
    // Equal contents would not be enough: the same inode shows that Y and Z were rebuilt as one
    // file and not as two copies.
    EXPECT_EQ(one.inode, two.inode);
    EXPECT_EQ(one.links, 2u);
    EXPECT_EQ(again.ReadFile("L"), BytesOf("a"));
}

// Pages as a state shows them: one letter a page, its first byte.
std::string PagesOf(const DiskState& state, const std::string& path) {
    // A missing file gives "-" and an empty one an empty string, so the two stay apart in the
    // expected sets.
    const auto found = state.files.find(path);
    if (found == state.files.end()) return "-";
    std::string pages;
    // Steps by pages of 4096 bytes, so a last page that is only partly filled still gets its
    // letter.
    for (std::size_t at = 0; at < found->second.bytes.size(); at += 4096) {
        const std::uint8_t byte = found->second.bytes[at];
        pages += byte == 0 ? '.' : static_cast<char>(byte);
    }
    return pages;
}

// States that differ only in other files, or beyond the first byte of a page, fall together here.
std::set<std::string> PagesIn(const std::vector<DiskState>& states, const std::string& path) {
    std::set<std::string> pages;
    for (const DiskState& state : states) pages.insert(PagesOf(state, path));
    return pages;
}

// One write call is not one step on the disk: each of its three pages lands or stays old on its
// own, which gives 2^3 = 8 results. The size does not change, so both models agree.
TEST(SimulatedTornWrites, AWriteInsideTheFileReachesTheDiskInAnySubsetOfItsPages) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", Bytes(3 * 4096, 'o'));
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, std::string(3 * 4096, 'n'));
    const std::set<std::string> any{"ooo", "noo", "ono", "oon", "nno", "non", "onn", "nnn"};
    EXPECT_EQ(PagesIn(fs.CrashStates(CrashModel::kOrdered), "A"), any);
    EXPECT_EQ(PagesIn(fs.CrashStates(CrashModel::kReordering), "A"), any);
    // The list must not have been cut at the limit, or the comparison above would prove less than
    // it seems to.
    EXPECT_TRUE(fs.CrashStatesComplete(CrashModel::kOrdered));
}

// A write of only two bytes can still be torn when it crosses a page border: bytes 4095 and 4096
// lie on different pages, so one can be new and the other old.
TEST(SimulatedTornWrites, PagesAreCutAtTheFileOffsetNotTheWrite) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", Bytes(2 * 4096, 'o'));
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, "NN", 4095);  // the last byte of one page, the first of the next
    std::set<std::string> ends;
    for (const DiskState& state : fs.CrashStates(CrashModel::kOrdered)) {
        const Bytes& bytes = state.files.at("A").bytes;
        // Keeps just the two bytes on either side of the border, since the others are "o" in each
        // state.
        ends.insert(std::string{static_cast<char>(bytes[4095]), static_cast<char>(bytes[4096])});
    }
    EXPECT_EQ(ends, (std::set<std::string>{"oo", "No", "oN", "NN"}));
}

// Here the size changes along with the data. The pages land from the front, so a later page is not
// there without the ones before it, unlike in a write inside the file.
TEST(SimulatedTornWrites, AWriteThatMakesTheFileLongerLandsAsAPrefixOfItsPages) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", {});
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, std::string(3 * 4096, 'n'));
    // data=ordered: the size never covers a page that did not land.
    EXPECT_EQ(PagesIn(fs.CrashStates(CrashModel::kOrdered), "A"), (std::set<std::string>{"", "n", "nn", "nnn"}));
    // Reordering: also the size without the pages after the prefix.
    EXPECT_EQ(PagesIn(fs.CrashStates(CrashModel::kReordering), "A"),
              (std::set<std::string>{"", "n", "nn", "nnn", "...", "n..", "nn."}));
}

// The middle page is written with the bytes it already has, so only two pages are open: four
// states instead of eight, and two unflushed changes.
TEST(SimulatedTornWrites, APageThatWritesWhatTheDiskHoldsIsNoChange) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", Bytes(3 * 4096, 'o'));
    const FileHandle file = OpenFile(fs, "A");
    std::string pages = std::string(4096, 'n') + std::string(4096, 'o') + std::string(4096, 'n');
    Write(fs, file, pages);
    EXPECT_EQ(PagesIn(fs.CrashStates(CrashModel::kOrdered), "A"), (std::set<std::string>{"ooo", "noo", "oon", "non"}));
    EXPECT_EQ(fs.UnflushedChanges(), 2u);
    // After a truncation the same bytes are a change again: it may be lost.
    Ok(fs.Truncate(file, 4096), "truncate");
    // The disk still holds these very bytes at this place, but the truncation before it has cut
    // them off. The write therefore counts: two pages, the truncation and this make four.
    Write(fs, file, std::string(4096, 'o'), 4096);
    EXPECT_EQ(fs.UnflushedChanges(), 4u);
}

// With these rules a name costs 10 and a file 100 on top of its bytes, and copy-on-write is off.
TEST(SimulatedSpace, NamesAndFilesTakeRoomNearFull) {
    SimulatedFileSystem fs = Board();
    fs.SetSpaceRules({10, 100, false});
    // The bytes of A and B, then two files and two names: 224.
    EXPECT_EQ(fs.UsedSpace(), 3u + 1u + 2 * 100u + 2 * 10u);
    fs.SetFreeSpace(109);
    FileHandle file = kNoFile;
    EXPECT_EQ(fs.Create("C", 0644, true, file), ENOSPC);  // a name and a file: 110
    EXPECT_EQ(fs.Link("A", "L"), 0);                      // a name: 10
    EXPECT_EQ(fs.Rename("B", "C"), 0);                    // a new name for an old one: no more room
    // One short of a name. The new name of a rename needs its room before the old one gives any
    // back, so renaming C to N fails although it would use no more in the end.
    fs.SetFreeSpace(9);
    EXPECT_EQ(fs.Link("A", "M"), ENOSPC);
    EXPECT_EQ(fs.Rename("C", "N"), ENOSPC);
    // Replaces the entry A and adds none, so it passes with 9 free. The old file of A lives on
    // under L until the next line erases that name too.
    EXPECT_EQ(fs.Rename("C", "A"), 0);  // onto a name that exists
    EXPECT_EQ(fs.Erase("L"), 0);        // what goes gives room back
    EXPECT_EQ(fs.Link("A", "M"), 0);
}

// With copy-on-write even a change that adds nothing needs a free page to put the new version in.
// 4095 free bytes are one short of that.
TEST(SimulatedSpace, CopyOnWriteNeedsRoomToRewriteAndToShrink) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", Bytes(2 * 4096, 'o'));
    fs.SetSpaceRules({0, 0, true});
    fs.SetFreeSpace(4095);
    const FileHandle file = OpenFile(fs, "A");
    std::size_t done = 0;
    // Rewriting one byte rewrites its page; a page of room is not there.
    EXPECT_EQ(fs.WriteAt(file, "n", 1, 4096, done), ENOSPC);
    EXPECT_EQ(done, 0u);
    // Shrinking fails too, so a full disk of this kind cannot be relieved by cutting a file.
    EXPECT_EQ(fs.Truncate(file, 0), ENOSPC);
    FileHandle again = kNoFile;
    EXPECT_EQ(fs.Create("A", 0644, false, again), ENOSPC);  // a truncating create
    // The refused calls, the truncating create among them, left both pages as they were.
    EXPECT_EQ(fs.ReadFile("A"), Bytes(2 * 4096, 'o'));
    // One free page is enough for the write and then for the truncation after it.
    fs.SetFreeSpace(4096);
    EXPECT_EQ(fs.WriteAt(file, "n", 1, 4096, done), 0);
    EXPECT_EQ(fs.Truncate(file, 1), 0);
}

// Names inside the mount point belong to another device, and link, rename and exchange all refuse
// to cross with EXDEV. Within the mounted device a rename works as usual.
TEST(SimulatedDevices, AMountPointIsAnotherDeviceNoNameCrosses) {
    SimulatedFileSystem fs = Board();
    fs.MakeDirectory("other");
    fs.MakeMountPoint("other");
    fs.WriteFile("other/F", BytesOf("f"));
    fs.MakeSymlink("other/F", "L");
    FileStatus a, f, other, link;
    ASSERT_EQ(fs.StatusOf("A", true, a), 0);
    // L is followed here, so f describes other/F and not the link; the last of these calls looks
    // at the link itself.
    ASSERT_EQ(fs.StatusOf("L", true, f), 0);
    ASSERT_EQ(fs.StatusOf("other", true, other), 0);
    ASSERT_EQ(fs.StatusOf("L", false, link), 0);
    EXPECT_NE(a.device, f.device);
    // The mount point itself already reports the device mounted there, not the one its name lies
    // on.
    EXPECT_EQ(other.device, f.device);
    EXPECT_EQ(link.device, a.device);
    // Link does not follow L: M becomes a second name of the symbolic link, which lies on the
    // outer device, so nothing is crossed.
    EXPECT_EQ(fs.Link("L", "M"), 0);  // the link itself is here
    EXPECT_EQ(fs.Link("other/F", "G"), EXDEV);
    EXPECT_EQ(fs.Rename("other/F", "G"), EXDEV);
    EXPECT_EQ(fs.Rename("A", "other/A"), EXDEV);
    EXPECT_EQ(fs.Exchange("A", "other/F"), EXDEV);
    EXPECT_EQ(fs.Rename("other/F", "other/G"), 0);
    const FileHandle made = CreateFile(fs, "other/H");
    // Takes f again for the new file: what is created below the mount point gets the mounted
    // device.
    ASSERT_EQ(fs.Status(made, f), 0);
    EXPECT_EQ(f.device, other.device);
    // The mount stays across a new run.
    fs.Restart(fs.CurrentState());
    EXPECT_EQ(fs.Rename("other/G", "G"), EXDEV);
}

// Lack of support shows as an error number with both files untouched, so a caller can tell it from
// a swap that was made. Once support is back, the same call works.
TEST(SimulatedDevices, AFileSystemWithoutExchangeSaysEinval) {
    SimulatedFileSystem fs = Board();
    fs.SetExchangeSupported(false);
    EXPECT_EQ(fs.Exchange("A", "B"), EINVAL);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("old"));
    fs.SetExchangeSupported(true);
    EXPECT_EQ(fs.Exchange("A", "B"), 0);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("b"));
}

// Keeping the old file as BAK before replacing it takes two steps. A cut after the first leaves
// IDX and BAK as two names of the old file and the new one still under TMP, so a write to IDX at
// that point would change BAK as well.
TEST(SimulatedDevices, ACutBetweenALinkAndARenameLeavesTwoNamesOfOneFile) {
    SimulatedFileSystem fs;
    fs.WriteFile("IDX", BytesOf("old"));
    fs.WriteFile("TMP", BytesOf("new"));
    Ok(fs.Link("IDX", "BAK"), "link");
    Ok(fs.Rename("TMP", "IDX"), "rename");
    for (const CrashModel model : {CrashModel::kOrdered, CrashModel::kReordering}) {
        EXPECT_EQ(Described(fs.CrashStates(model)).count("BAK=old IDX=old TMP=new [BAK,IDX]"), 1u);
    }
}

// In the writeback model the data does not wait for the size or the size for the data. The
// truncation and the write can land separately, which gives five states where the ordered model
// has three.
TEST(SimulatedWriteback, ATruncatedFileWrittenAnewCanShowTheNewBytesAtTheOldLength) {
    SimulatedFileSystem fs;
    fs.WriteFile("A", BytesOf("old contents"));
    const FileHandle file = OpenFile(fs, "A");
    Ok(fs.Truncate(file, 0), "truncate");
    Write(fs, file, "NEW");
    const auto states = Described(fs.CrashStates(CrashModel::kWriteback));
    // Neither version: the new bytes over the old blocks, at the old length.
    EXPECT_EQ(states.count("A=NEW contents"), 1u);
    EXPECT_EQ(states.count("A=old contents"), 1u);
    EXPECT_EQ(states.count("A="), 1u);
    EXPECT_EQ(states.count("A=NEW"), 1u);
    EXPECT_EQ(states.count("A=..."), 1u);  // the size landed, the page did not
    EXPECT_EQ(states.size(), 5u);
    EXPECT_TRUE(fs.CrashStatesComplete(CrashModel::kWriteback));
    // Neither is in the ordered model.
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)),
              (std::set<std::string>{"A=old contents", "A=", "A=NEW"}));
}

// The looser treatment of data does not extend to names or to flushed bytes: "Nld" is in each
// state, and B becomes D only where A has become C.
TEST(SimulatedWriteback, NamesLandInOrderAndFlushedDataStays) {
    SimulatedFileSystem fs = Board();
    const FileHandle file = OpenFile(fs, "A");
    Write(fs, file, "N");
    Ok(fs.Flush(file), "flush");
    Ok(fs.Rename("A", "C"), "rename");
    Ok(fs.Rename("B", "D"), "rename");
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kWriteback)),
              (std::set<std::string>{"A=Nld B=b", "B=b C=Nld", "C=Nld D=b"}));
}

// --- faults as the kernels have them ---

TEST(SimulatedFaults, AFailedFlushLosesTheFilesUnflushedWritesForGood) {
    // After a failed flush the writes are dropped from what can reach the disk, although reading
    // still shows them. A later flush that returns 0 does not mean that the earlier data is there.
    SimulatedFileSystem fs = Board();
    const FileHandle a = OpenFile(fs, "A");
    const FileHandle b = OpenFile(fs, "B");
    Write(fs, a, "NEW");
    Write(fs, a, "+", 3);  // made A longer
    Write(fs, b, "B");
    // The three values are the error, which flush fails and the file it applies to: the first
    // flush of A gives EIO.
    fs.FailFlush({EIO, 1, "A"});
    EXPECT_EQ(fs.Flush(b), 0);  // another file's flush is not the one
    EXPECT_EQ(fs.Flush(a), EIO);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("NEW+"));  // still in the page cache
    // The size the lost write gave may survive, its bytes never do.
    const std::set<std::string> lost{"A=old B=B", "A=old. B=B"};
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), lost);
    EXPECT_EQ(fs.Flush(a), 0);  // the next flush succeeds...
    // The flush that succeeded made the pending size durable, so the shorter "old" is no longer
    // possible; the lost bytes did not come back.
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kReordering)), std::set<std::string>{"A=old. B=B"});
    // ...and what is written after it is made durable as ever.
    Write(fs, a, "n");
    EXPECT_EQ(fs.Flush(a), 0);
    // Only the "n" written after the failure landed. The "EW+" beside it, though on the same page,
    // stays lost.
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), std::set<std::string>{"A=nld. B=B"});
    // The running program sees "nEW+" while the disk holds "nld" and a zero byte: the difference
    // shows only after a power cut.
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("nEW+"));
}

// A failed flush loses written data but not the change of size, which stays pending and goes to
// the disk with the next flush.
TEST(SimulatedFaults, TheNthFlushOfANameFailsAndATruncationStaysPending) {
    SimulatedFileSystem fs = Board();
    const FileHandle a = OpenFile(fs, "A");
    // Counts the flushes of A: the first one succeeds and makes "1ld" durable, the second one
    // fails.
    fs.FailFlush({ENOSPC, 2, "A"});
    Write(fs, a, "1");
    EXPECT_EQ(fs.Flush(a), 0);
    Ok(fs.Truncate(a, 2), "truncate");
    // The file now reads "12": cut to "1l", then its second byte overwritten. That overwrite is
    // what the failed flush loses.
    Write(fs, a, "2", 1);
    EXPECT_EQ(fs.Flush(a), ENOSPC);
    EXPECT_EQ(fs.ReadFile("A"), BytesOf("12"));
    // With the "2" lost, the truncation alone is still open: "1ld" without it, "1l" with it.
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), (std::set<std::string>{"A=1ld B=b", "A=1l B=b"}));
    EXPECT_EQ(fs.Flush(a), 0);  // armed once
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), std::set<std::string>{"A=1l B=b"});
}

// Once stopped this way the file system answers EIO even to plain reads and look-ups. Unlock and
// close still succeed, so a program can let go of what it holds on its way out.
TEST(SimulatedFaults, AFileSystemStoppedByAnIoErrorRefusesEverythingButClose) {
    SimulatedFileSystem fs = Board();
    const FileHandle a = OpenFile(fs, "A");
    // Written before the stop and not flushed, so its fate shows what the refused flush further
    // down does to it.
    Write(fs, a, "NEW");
    fs.Stop(DiskStop::kIoError);
    FileHandle other = kNoFile;
    FileStatus status;
    std::vector<std::string> names;
    std::string target;
    char byte = 0;
    std::size_t done = 0;
    EXPECT_EQ(fs.Open("B", OpenAccess::kReadOnly, true, other), EIO);
    EXPECT_EQ(fs.Create("C", 0644, true, other), EIO);
    EXPECT_EQ(fs.ReadAt(a, &byte, 1, 0, done), EIO);
    EXPECT_EQ(fs.WriteAt(a, "x", 1, 0, done), EIO);
    EXPECT_EQ(fs.Truncate(a, 0), EIO);
    EXPECT_EQ(fs.Status(a, status), EIO);
    EXPECT_EQ(fs.StatusOf("B", true, status), EIO);
    EXPECT_EQ(fs.List(".", names), EIO);
    EXPECT_EQ(fs.ReadLink("B", target), EIO);
    EXPECT_EQ(fs.Rename("B", "C"), EIO);
    EXPECT_EQ(fs.Link("B", "C"), EIO);
    EXPECT_EQ(fs.Erase("B"), EIO);
    EXPECT_EQ(fs.Lock(a, 0, 1, LockKind::kExclusive), EIO);
    EXPECT_EQ(fs.Lock(a, 0, 1, LockKind::kUnlock), 0);
    EXPECT_EQ(fs.FlushDirectory("."), EIO);
    EXPECT_EQ(fs.Flush(a), EIO);
    EXPECT_EQ(fs.Close(a), 0);
    EXPECT_EQ(fs.OpenFiles(), 0u);
    // Nothing became durable, and the write the failed flush lost is gone.
    EXPECT_EQ(Described(fs.CrashStates(CrashModel::kOrdered)), std::set<std::string>{"A=old B=b"});
    // A restart on the durable state ends the stop, as a new mount would, and files open again.
    fs.Restart(fs.DurableState());
    EXPECT_EQ(fs.Stopped(), DiskStop::kRunning);
    EXPECT_EQ(fs.Open("B", OpenAccess::kReadOnly, true, other), 0);
}

// Nothing can be changed, but reads, status, listings and shared locks go on. The write handle was
// opened before the stop, and having it open earlier does not help it.
TEST(SimulatedFaults, AReadOnlyRemountRefusesChangesAndKeepsReads) {
    SimulatedFileSystem fs = Board();
    const FileHandle a = OpenFile(fs, "A");
    fs.Stop(DiskStop::kReadOnly);
    FileHandle other = kNoFile;
    FileStatus status;
    std::vector<std::string> names;
    char byte = 0;
    std::size_t done = 0;
    // Asking for write access is refused at the open itself; the same file opens for reading
    // further down.
    EXPECT_EQ(fs.Open("B", OpenAccess::kReadWrite, true, other), EROFS);
    EXPECT_EQ(fs.Create("C", 0644, true, other), EROFS);
    EXPECT_EQ(fs.WriteAt(a, "x", 1, 0, done), EROFS);
    EXPECT_EQ(fs.Truncate(a, 0), EROFS);
    EXPECT_EQ(fs.SetMode(a, 0600), EROFS);
    EXPECT_EQ(fs.SetOwner(a, 1, 1), EROFS);
    EXPECT_EQ(fs.Rename("B", "C"), EROFS);
    EXPECT_EQ(fs.Exchange("A", "B"), EROFS);
    EXPECT_EQ(fs.Link("B", "C"), EROFS);
    EXPECT_EQ(fs.Erase("B"), EROFS);
    // Flushes are refused as well, so what was unflushed at the stop cannot be made durable any
    // more.
    EXPECT_EQ(fs.Flush(a), EROFS);
    EXPECT_EQ(fs.FlushDirectory("."), EROFS);
    EXPECT_EQ(fs.ReadAt(a, &byte, 1, 0, done), 0);
    // The first byte of "old", which shows that the read brought real data and not just a success.
    EXPECT_EQ(byte, 'o');
    EXPECT_EQ(fs.Open("B", OpenAccess::kReadOnly, true, other), 0);
    EXPECT_EQ(fs.Status(other, status), 0);
    EXPECT_EQ(fs.StatusOf("A", true, status), 0);
    EXPECT_EQ(fs.List(".", names), 0);
    EXPECT_EQ(fs.Lock(other, 0, 1, LockKind::kShared), 0);
}

// The helpers that prepare a disk throw instead of returning an error number, so a mistake in a
// test's set-up stops it at once.
TEST(SimulatedCrashStates, MisusedSetUpSaysSo) {
    SimulatedFileSystem fs = Board();
    EXPECT_THROW(fs.ReadFile("nothing"), std::runtime_error);
    // Unlike MakeDirectory, WriteFile does not make the missing directory.
    EXPECT_THROW(fs.WriteFile("none/A", BytesOf("x")), std::runtime_error);
    EXPECT_THROW(fs.MakeSymlink("x", "A"), std::runtime_error);
    // A is a file, so nothing can be made below it.
    EXPECT_THROW(fs.MakeDirectory("A/sub"), std::runtime_error);
    Ok(fs.Erase("B"), "erase");
    // A durable B would have to reach the disk ahead of the erasure still pending for that name,
    // so the call refuses.
    EXPECT_THROW(fs.WriteFile("B", BytesOf("x")), std::runtime_error);  // its erasure is not durable yet
}

}  // namespace
}  // namespace af::testing
