// A file system that makes chosen operations fail, around any other one:
// every operation is counted, can be watched, and can be made to fail with
// any error number, once or for good, so a test can walk a path through
// every failure point. Unarmed it changes nothing.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace af::testing {

// Every operation of the file system interface.
enum class FileOp {
    kOpen, kCreate, kRead, kWrite, kFlush, kTruncate, kStatus, kSetMode, kSetOwner, kLock, kClose,
    kStatusOf, kReadLink, kList, kLink, kRename, kExchange, kErase, kFlushDirectory, kLockDirectory,
};

// "open", "write", "flush directory", ...: for traces and tallies.
const char* OpName(FileOp op);

struct FileOperation {
    long number = 0;  // running number, from 1
    FileOp op = FileOp::kOpen;
    // The name operated on: the path given, or the name the open file was
    // opened or created under; for Link and Rename the first of the two.
    std::string path;
    // Where a read, write, truncate or lock begins, and how many bytes it takes.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// How an operation made to fail fails.
struct Fault {
    int error = EIO;
    // A read or write moves half of its bytes first: a file that ends
    // early, a disk that fills up during the write. Other operations are
    // refused whole either way.
    bool partial = false;
};

class FaultyFileSystem final : public platform::FileSystem {
public:
    explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

    // Asked before each operation; true makes it fail with `fault` without
    // reaching the file system underneath (a failed Close still lets the
    // file go, as close(2) does).
    std::function<bool(const FileOperation&)> shouldFail;
    // What the file system underneath refuses by its own rules (a directory
    // the user may not write to, say): the error for the operation, or 0.
    // Asked before shouldFail; a refused operation is counted as any other
    // and fails whole.
    std::function<int(const FileOperation&)> denies;
    // Called after each operation that succeeded, e.g. to stop the process there.
    std::function<void(const FileOperation&)> afterOp;
    Fault fault;
    // Operations begun so far.
    long operations = 0;
    // When set, every operation begun is kept in `log`.
    bool logging = false;
    std::vector<FileOperation> log;

    // Unarmed again, counts and log cleared.
    void Disarm();
    // Operation `number` fails, and with `forGood` every one after it.
    void FailAt(long number, bool forGood = false);
    // The `nth` operation of kind `op` (from 1) fails; with a name, only
    // operations on a path ending in it count.
    void FailNth(FileOp op, long nth, const std::string& nameEnd = {});

    int Open(const std::string& path, platform::OpenAccess access, bool followLinks,
             platform::FileHandle& out) override;
    int Create(const std::string& path, std::uint32_t mode, bool exclusive, platform::FileHandle& out) override;
    int ReadAt(platform::FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
               std::size_t& done) override;
    int WriteAt(platform::FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                std::size_t& done) override;
    int Flush(platform::FileHandle file) override;
    int Truncate(platform::FileHandle file, std::uint64_t size) override;
    int Status(platform::FileHandle file, platform::FileStatus& out) override;
    int SetMode(platform::FileHandle file, std::uint32_t mode) override;
    int SetOwner(platform::FileHandle file, std::int64_t owner, std::int64_t group) override;
    int Lock(platform::FileHandle file, std::uint64_t start, std::uint64_t length, platform::LockKind kind) override;
    int Close(platform::FileHandle file) override;

    int StatusOf(const std::string& path, bool followLinks, platform::FileStatus& out) override;
    int ReadLink(const std::string& path, std::string& out) override;
    int List(const std::string& directory, std::vector<std::string>& out) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Exchange(const std::string& first, const std::string& second) override;
    int Erase(const std::string& path) override;
    int FlushDirectory(const std::string& directory) override;
    int LockDirectory(const std::string& directory, platform::FileHandle& out) override;
    int LockDirectoryShared(const std::string& directory, platform::FileHandle& out) override;
    // A link read with its status counts as a read of the link. The user
    // and lock look-ups touch no file: passed on, not counted.
    int ReadLinkWithStatus(const std::string& path, std::string& target, platform::FileStatus& link) override;
    std::uint32_t EffectiveUser() override { return inner_.EffectiveUser(); }
    // A question about permissions that changes nothing: passed on, not counted.
    int NamesChangeableIn(const std::string& directory) override { return inner_.NamesChangeableIn(directory); }
    int LockHolder(platform::FileHandle file, std::uint64_t start, std::uint64_t length,
                   std::uint32_t& user) override {
        return inner_.LockHolder(file, start, length, user);
    }
    std::string UserName(std::uint32_t user) override { return inner_.UserName(user); }

private:
    // Counts the operation; false when it must fail.
    bool Begin(FileOp op, const std::string& path, std::uint64_t offset = 0, std::uint64_t size = 0);
    // Passes the result on, telling afterOp of a success.
    int End(int error);
    const std::string& PathOf(platform::FileHandle file) const;

    platform::FileSystem& inner_;
    int failing_ = 0;    // the error of the operation that Begin made fail
    bool partial_ = false;  // and whether half of its bytes move first
    std::map<platform::FileHandle, std::string> paths_;
    FileOperation current_;
};

}  // namespace af::testing
