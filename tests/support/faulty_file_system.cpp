/*
 * Wraps another file system and decides for each counted operation whether it reaches the one
 * underneath. An operation first passes through Begin, which numbers it, logs it if asked and
 * consults the two refusal hooks; if let through, it runs on the inner file system and its result
 * goes out through End, which tells afterOp of a success. The error and partial flag that Begin
 * leaves behind are valid only until the next operation. A map from open handles to names lets
 * operations on a handle be reported and matched by path.
 */
#include "faulty_file_system.h"

namespace af::testing {

using platform::FileHandle;
using platform::FileStatus;

const char* OpName(FileOp op) {
    switch (op) {
    case FileOp::kOpen: return "open";
    case FileOp::kCreate: return "create";
    case FileOp::kRead: return "read";
    case FileOp::kWrite: return "write";
    case FileOp::kFlush: return "flush";
    case FileOp::kTruncate: return "truncate";
    case FileOp::kStatus: return "status";
    case FileOp::kSetMode: return "set mode";
    case FileOp::kSetOwner: return "set owner";
    case FileOp::kLock: return "lock";
    case FileOp::kClose: return "close";
    case FileOp::kStatusOf: return "status of name";
    case FileOp::kReadLink: return "read link";
    case FileOp::kList: return "list";
    case FileOp::kLink: return "link";
    case FileOp::kRename: return "rename";
    case FileOp::kExchange: return "exchange";
    case FileOp::kErase: return "erase";
    case FileOp::kFlushDirectory: return "flush directory";
    case FileOp::kLockDirectory: return "lock directory";
    }
    return "?";
}

// The names of open files are kept, since handles opened before this call may still be in use
// after it. The fault returns to its default too, so a test sets its own fault after disarming.
void FaultyFileSystem::Disarm() {
    shouldFail = nullptr;
    denies = nullptr;
    afterOp = nullptr;
    fault = {};
    operations = 0;
    logging = false;
    log.clear();
}

// The number is compared with the running count, which is not restarted here: after 10 operations,
// FailAt(3) never fires, but with forGood it fails the very next one. Without forGood, operation 4
// goes through again after 3 has failed.
void FaultyFileSystem::FailAt(long number, bool forGood) {
    shouldFail = [number, forGood](const FileOperation& o) {
        return o.number == number || (forGood && o.number > number);
    };
}

void FaultyFileSystem::FailNth(FileOp op, long nth, const std::string& nameEnd) {
    // The count of matches lives in the closure and so starts at zero on arming, whatever the
    // running number is. It replaces any earlier shouldFail.
    shouldFail = [op, nth, nameEnd, seen = 0L](const FileOperation& o) mutable {
        if (o.op != op) return false;
        // The length is tested first because the subtraction would wrap for a path shorter than
        // the ending. An empty ending matches every path.
        if (o.path.size() < nameEnd.size() || o.path.compare(o.path.size() - nameEnd.size(), nameEnd.size(), nameEnd))
            return false;
        // Only matching operations advance the count: with kWrite, nth 2 and "AREAS.DAT", a write
        // to AREAS.IDX between two writes to AREAS.DAT is passed over, and the second AREAS.DAT
        // write fails. Later matches succeed.
        return ++seen == nth;
    };
}

bool FaultyFileSystem::Begin(FileOp op, const std::string& path, std::uint64_t offset, std::uint64_t size) {
    // Counted before any decision, so failed operations use up a number as well.
    current_ = {++operations, op, path, offset, size};
    if (logging) log.push_back(current_);
    // A refusal here returns before shouldFail is asked, so FailNth does not count the refused
    // operation.
    if (const int error = denies ? denies(current_) : 0) {
        failing_ = error;
        // Cleared because an earlier injected fault may have left it set, and a denied read or
        // write must move nothing.
        partial_ = false;
        return false;
    }
    if (!(shouldFail && shouldFail(current_))) return true;
    failing_ = fault.error;
    partial_ = fault.partial;
    return false;
}

// An error from the inner file system passes through unchanged and does not reach afterOp.
int FaultyFileSystem::End(int error) {
    if (error == 0 && afterOp) afterOp(current_);
    return error;
}

const std::string& FaultyFileSystem::PathOf(FileHandle file) const {
    // Static, so that the returned reference stays valid for a handle with no recorded name.
    static const std::string kUnknown;
    const auto it = paths_.find(file);
    return it == paths_.end() ? kUnknown : it->second;
}

int FaultyFileSystem::Open(const std::string& path, platform::OpenAccess access, bool followLinks,
                           FileHandle& out) {
    if (!Begin(FileOp::kOpen, path)) return failing_;
    const int error = inner_.Open(path, access, followLinks, out);
    // Recorded only on success, when the handle is valid; a handle value used again takes the new
    // name.
    if (error == 0) paths_[out] = path;
    return End(error);
}

int FaultyFileSystem::Create(const std::string& path, std::uint32_t mode, bool exclusive, FileHandle& out) {
    if (!Begin(FileOp::kCreate, path)) return failing_;
    const int error = inner_.Create(path, mode, exclusive, out);
    if (error == 0) paths_[out] = path;
    return End(error);
}

int FaultyFileSystem::ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                             std::size_t& done) {
    done = 0;
    if (!Begin(FileOp::kRead, PathOf(file), offset, size)) {
        // Half is rounded down: a 5-byte read moves 2 bytes, a 1-byte read none. The inner result
        // is dropped and the injected error returned, while done tells how much arrived.
        if (partial_) inner_.ReadAt(file, buffer, size / 2, offset, done);
        return failing_;
    }
    return End(inner_.ReadAt(file, buffer, size, offset, done));
}

int FaultyFileSystem::WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                              std::size_t& done) {
    done = 0;
    if (!Begin(FileOp::kWrite, PathOf(file), offset, size)) {
        // The half written really lands in the inner file, so the caller sees an error together
        // with changed contents.
        if (partial_) inner_.WriteAt(file, data, size / 2, offset, done);
        return failing_;
    }
    return End(inner_.WriteAt(file, data, size, offset, done));
}

int FaultyFileSystem::Flush(FileHandle file) {
    if (!Begin(FileOp::kFlush, PathOf(file))) return failing_;
    return End(inner_.Flush(file));
}

int FaultyFileSystem::Truncate(FileHandle file, std::uint64_t size) {
    // The new length is recorded as the operation's offset; its size stays 0.
    if (!Begin(FileOp::kTruncate, PathOf(file), size)) return failing_;
    return End(inner_.Truncate(file, size));
}

int FaultyFileSystem::Status(FileHandle file, FileStatus& out) {
    if (!Begin(FileOp::kStatus, PathOf(file))) return failing_;
    return End(inner_.Status(file, out));
}

int FaultyFileSystem::SetMode(FileHandle file, std::uint32_t mode) {
    if (!Begin(FileOp::kSetMode, PathOf(file))) return failing_;
    return End(inner_.SetMode(file, mode));
}

int FaultyFileSystem::SetOwner(FileHandle file, std::int64_t owner, std::int64_t group) {
    if (!Begin(FileOp::kSetOwner, PathOf(file))) return failing_;
    return End(inner_.SetOwner(file, owner, group));
}

int FaultyFileSystem::Lock(FileHandle file, std::uint64_t start, std::uint64_t length, platform::LockKind kind) {
    if (!Begin(FileOp::kLock, PathOf(file), start, length)) return failing_;
    return End(inner_.Lock(file, start, length, kind));
}

int FaultyFileSystem::Close(FileHandle file) {
    // Begin comes before the name is forgotten, as the record of the close needs it. The outcome
    // is held back so that the inner close runs in either case.
    const bool fails = !Begin(FileOp::kClose, PathOf(file));
    paths_.erase(file);
    const int error = inner_.Close(file);  // the file goes even when the close fails
    return fails ? failing_ : End(error);
}

int FaultyFileSystem::StatusOf(const std::string& path, bool followLinks, FileStatus& out) {
    if (!Begin(FileOp::kStatusOf, path)) return failing_;
    return End(inner_.StatusOf(path, followLinks, out));
}

int FaultyFileSystem::ReadLink(const std::string& path, std::string& out) {
    if (!Begin(FileOp::kReadLink, path)) return failing_;
    return End(inner_.ReadLink(path, out));
}

int FaultyFileSystem::ReadLinkWithStatus(const std::string& path, std::string& target, FileStatus& link) {
    // Shares its kind with ReadLink, so FailNth on kReadLink counts both calls together.
    if (!Begin(FileOp::kReadLink, path)) return failing_;
    return End(inner_.ReadLinkWithStatus(path, target, link));
}

int FaultyFileSystem::List(const std::string& directory, std::vector<std::string>& out) {
    if (!Begin(FileOp::kList, directory)) return failing_;
    return End(inner_.List(directory, out));
}

int FaultyFileSystem::Link(const std::string& from, const std::string& to) {
    // Only the first name is recorded, so a name ending given to FailNth is matched against the
    // source and not the new name.
    if (!Begin(FileOp::kLink, from)) return failing_;
    return End(inner_.Link(from, to));
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (!Begin(FileOp::kRename, from)) return failing_;
    return End(inner_.Rename(from, to));
}

int FaultyFileSystem::Exchange(const std::string& first, const std::string& second) {
    if (!Begin(FileOp::kExchange, first)) return failing_;
    return End(inner_.Exchange(first, second));
}

int FaultyFileSystem::Erase(const std::string& path) {
    if (!Begin(FileOp::kErase, path)) return failing_;
    return End(inner_.Erase(path));
}

int FaultyFileSystem::FlushDirectory(const std::string& directory) {
    if (!Begin(FileOp::kFlushDirectory, directory)) return failing_;
    return End(inner_.FlushDirectory(directory));
}

int FaultyFileSystem::LockDirectory(const std::string& directory, FileHandle& out) {
    // Set before Begin, so an injected failure leaves the caller with no handle rather than an old
    // value.
    out = platform::kNoFile;
    if (!Begin(FileOp::kLockDirectory, directory)) return failing_;
    const int error = inner_.LockDirectory(directory, out);
    // Success may come without a handle, and then there is no name to keep.
    if (error == 0 && out != platform::kNoFile) paths_[out] = directory;
    return End(error);
}

int FaultyFileSystem::LockDirectoryShared(const std::string& directory, FileHandle& out) {
    out = platform::kNoFile;
    // Counted under the same kind as the exclusive form, so hooks cannot tell the two apart.
    if (!Begin(FileOp::kLockDirectory, directory)) return failing_;
    const int error = inner_.LockDirectoryShared(directory, out);
    if (error == 0 && out != platform::kNoFile) paths_[out] = directory;
    return End(error);
}

}  // namespace af::testing
