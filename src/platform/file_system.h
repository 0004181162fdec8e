// The operating system's file services, as the program needs them: a small
// interface so the record files above it run unchanged on the real disk, on
// a file system that fails chosen operations, and on a simulated one that
// knows what a power cut would leave.
//
// Every operation returns 0 on success or the system's error number (errno
// values, e.g. ENOENT, ENOSPC, EIO), so callers can name the cause.
// Paths are used as given (relative to the current directory or absolute).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace af::platform {

// An open file, as the file system numbers it; -1 is no file.
using FileHandle = int;
inline constexpr FileHandle kNoFile = -1;

enum class OpenAccess { kReadWrite, kReadOnly };

// What one name in a directory is.
enum class FileKind { kMissing, kRegular, kDirectory, kSymlink, kOther };

// Identity and mode of a file (or of what a name points at).
struct FileStatus {
    FileKind kind = FileKind::kMissing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;  // permission bits only (07777)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t size = 0;
    std::uint32_t links = 0;
};

enum class LockKind { kShared, kExclusive, kUnlock };

// The file systems that stand over another one (the board's listed names,
// the scratch view, the tests' faulty file system) pass every operation on:
// an operation added here is added to each of them, its default kept for
// file systems of their own only.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing regular file. `followLinks` false refuses a symbolic
    // link as the last component (ELOOP).
    virtual int Open(const std::string& path, OpenAccess access, bool followLinks, FileHandle& out) = 0;
    // Creates a regular file with permission bits `mode` and opens it for
    // reading and writing. `exclusive`: fails with EEXIST when the name exists
    // in any form, a symbolic link included (never followed). Otherwise an
    // existing file is truncated to 0, and a symbolic link as the last
    // component is refused (ELOOP), never followed.
    virtual int Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) = 0;
    // Reads up to `size` bytes at `offset`; `done` gets the bytes read (fewer
    // at the end of the file, 0 past it).
    virtual int ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset, std::size_t& done) = 0;
    // Writes `size` bytes at `offset`; on failure `done` says how many reached the file.
    virtual int WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                        std::size_t& done) = 0;
    // Makes the file's data and size durable (fsync).
    virtual int Flush(FileHandle file) = 0;
    virtual int Truncate(FileHandle file, std::uint64_t size) = 0;
    virtual int Status(FileHandle file, FileStatus& out) = 0;
    // Sets permission bits, and owner and group (either -1 to leave it).
    virtual int SetMode(FileHandle file, std::uint32_t mode) = 0;
    virtual int SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) = 0;
    // Byte-range lock that never waits: EAGAIN/EACCES when another open file
    // holds a conflicting lock. Locks belong to the open file, not the process.
    virtual int Lock(FileHandle file, std::uint64_t start, std::uint64_t length, LockKind kind) = 0;
    virtual int Close(FileHandle file) = 0;

    // Status of the name itself (`followLinks` false: a link is kSymlink).
    virtual int StatusOf(const std::string& path, bool followLinks, FileStatus& out) = 0;
    // Target text of a symbolic link.
    virtual int ReadLink(const std::string& path, std::string& out) = 0;
    // The names in a directory, "." and ".." left out.
    virtual int List(const std::string& directory, std::vector<std::string>& out) = 0;
    // A second name for a file; fails with EEXIST when `to` exists.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    // Renames `from` to `to`, replacing `to` in one step when it exists.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Swaps the files two existing names lead to, in one step (renameat2's
    // RENAME_EXCHANGE): at every moment each name has one of the two.
    // EINVAL (or ENOSYS) where the file system cannot do it.
    virtual int Exchange(const std::string& first, const std::string& second) = 0;
    virtual int Erase(const std::string& path) = 0;
    // Makes the names in `directory` durable (fsync of the directory).
    virtual int FlushDirectory(const std::string& directory) = 0;

    // The user the program acts as (its effective user id): the links it
    // owns itself are followed wherever they stand.
    virtual std::uint32_t EffectiveUser() = 0;
    // The target text of the symbolic link `path` and the link's own status
    // (its owner). EINVAL when `path` is no link. By default two looks, which
    // serves a file system that no other process changes; the real one takes
    // both from one open of the link, so that a link swapped for another
    // between the looks never mixes the two.
    virtual int ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) {
        if (const int error = StatusOf(path, false, link)) return error;
        if (link.kind != FileKind::kSymlink) return EINVAL;
        return ReadLink(path, target);
    }
    // The user of a process holding a lock on the open file that keeps a
    // write lock out of [start, start + length): 0 and `user`, or ENOENT
    // where no holder can be learnt (none left, or not visible to us).
    virtual int LockHolder(FileHandle file, std::uint64_t start, std::uint64_t length, std::uint32_t& user) {
        (void)file, (void)start, (void)length, (void)user;
        return ENOENT;
    }
    // A user's login name; empty where the system knows none.
    virtual std::string UserName(std::uint32_t user) {
        (void)user;
        return {};
    }

    // Whether this user may make and remove names in `directory`, as a
    // Create, Rename or Erase there needs: 0, or why not (EACCES, EROFS,
    // ENOENT). Changes nothing. By default every directory may be changed.
    virtual int NamesChangeableIn(const std::string& directory) {
        (void)directory;
        return 0;
    }
    // Locks a directory as a whole, exclusively and without waiting:
    // EWOULDBLOCK while another open of it holds the lock. The lock is the
    // directory's own, not any file's in it, so replacing a file there never
    // moves it and no program's locks on the files meet it. `out` holds it
    // until closed with Close. A file system that no other process reaches
    // has no one to keep out: by default the lock is granted at once and
    // `out` is kNoFile.
    virtual int LockDirectory(const std::string& directory, FileHandle& out) {
        (void)directory;
        out = kNoFile;
        return 0;
    }
    // The same lock shared: any number of opens hold it together, and it
    // keeps LockDirectory out (and is kept out by it).
    virtual int LockDirectoryShared(const std::string& directory, FileHandle& out) {
        (void)directory;
        out = kNoFile;
        return 0;
    }
};

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path);
// The last part of a path: the name of the file in its directory.
std::string NameOf(const std::string& path);

}  // namespace af::platform
