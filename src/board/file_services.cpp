#include "board/file_services.h"

#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "board/link_rule.h"
#include "board/name_case.h"
#include "board/temporary_names.h"

namespace af::board {
namespace {

constexpr std::size_t kCopyBytes = 64 * 1024;
constexpr std::chrono::milliseconds kBoardLockRetry{25};
// TryBoardLock's answer when the carrier appeared while the directory's lock
// was being taken: no system error number, as EAGAIN is EWOULDBLOCK (another
// copy holds the lock: wait before the next try) on Linux.
constexpr int kTryAgainAtOnce = -1;
// Names tried for a copy before giving up: a taken name each time means
// someone is planting them.
constexpr int kMostNameTries = 64;

// The errors by which a file system says it cannot link at all (FAT, some
// network shares), not this file any more, or not to another file system
// (a link at a board name that leads there); any other failure is real.
bool LinksImpossible(int error) {
    return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
           error == EXDEV;
}

}  // namespace

int FileServices::Locate(const std::string& name, std::string& onDisk) {
    CaseMatch match = MatchNameCase(listed_, name);
    onDisk = std::move(match.path);
    if (match.clash.empty()) return 0;
    clash_ = NameClash{onDisk, std::move(match.clash)};
    return ENOTUNIQ;
}

void FileServices::FollowLinks(const std::string& name, std::string& target) {
    platform::FileStatus found;
    RefusedLink refused;
    NoteOpen(board::FollowLinks(fs_, name, target, found, refused), name, refused);
}

void FileServices::Erase(const std::string& name) {
    std::string path;
    int error = Locate(name, path);
    if (error == 0) error = fs_.Erase(path);
    Note(error, path);
}

void FileServices::LinkOrCopy(const std::string& fromName, const std::string& toName) {
    std::string from, to;
    if (const int error = Locate(fromName, from) ? ENOTUNIQ : Locate(toName, to)) return Note(error, fromName);
    int error = fs_.Link(from, to);
    if (LinksImpossible(error) && !Exists(to)) {
        // Where links are not possible: a flushed copy under a name of its
        // own first, so `to` only ever names a whole file.
        std::string copy;
        for (int tries = 0; tries < kMostNameTries; ++tries) {
            error = CopyFile(from, copy = UniqueName(to + std::string(kTemporaryMark)));
            if (error != EEXIST) break;
        }
        if (error == 0) {
            error = fs_.Rename(copy, to);
            if (error != 0) fs_.Erase(copy);
        }
    }
    Note(error, from);
}

void FileServices::Replace(const std::string& fromName, const std::string& toName) {
    std::string from, to;
    if (const int error = Locate(fromName, from) ? ENOTUNIQ : Locate(toName, to)) return Note(error, fromName);
    Note(fs_.Rename(from, to), to);
}

void FileServices::Exchange(const std::string& firstName, const std::string& secondName) {
    std::string first, second;
    if (const int error = Locate(firstName, first) ? ENOTUNIQ : Locate(secondName, second))
        return Note(error, firstName);
    Note(fs_.Exchange(first, second), second);
}

void FileServices::SyncDirectoryOf(const std::string& name) {
    const std::string directory = platform::DirectoryOf(name);
    Note(fs_.FlushDirectory(directory), directory);
}

std::string FileServices::UniqueName(const std::string& stem) {
    return TemporaryName(stem, static_cast<std::uint32_t>(nameDraws_()));
}

bool FileServices::Exists(const std::string& name) {
    CaseMatch match = MatchNameCase(listed_, name);
    if (!match.clash.empty()) return true;
    platform::FileStatus status;
    const int error = fs_.StatusOf(match.path, false, status);
    // Only a name that is not there is missing; one that cannot be looked
    // up may well be there, and must not be taken for absent.
    return error != ENOENT && error != ENOTDIR;
}

int FileServices::CopyFile(const std::string& from, const std::string& to) {
    platform::FileHandle in = platform::kNoFile;
    RefusedLink refused;
    if (const int error = OpenFollowingLinks(fs_, from, platform::OpenAccess::kReadOnly, in, refused)) return error;
    platform::FileHandle out = platform::kNoFile;
    if (const int error = fs_.Create(to, 0666, true, out)) {
        fs_.Close(in);
        return error;
    }
    std::vector<std::uint8_t> buffer(kCopyBytes);
    int error = 0;
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        error = fs_.ReadAt(in, buffer.data(), buffer.size(), offset, got);
        if (error != 0 || got == 0) break;
        std::size_t written = 0;
        error = fs_.WriteAt(out, buffer.data(), got, offset, written);
        if (error != 0) break;
        offset += got;
    }
    if (error == 0) error = fs_.Flush(out);
    const int closeError = fs_.Close(out);
    if (error == 0) error = closeError;
    fs_.Close(in);
    if (error != 0) fs_.Erase(to);  // made here: no part of a copy stays
    return error;
}

int FileServices::LockBoard(const std::string& carrier) {
    if (boardLockDepth_ > 0 && boardLockShared_) return EDEADLK;
    return TakeBoardLock(carrier, false);
}

int FileServices::LockBoardForReading(const std::string& carrier) { return TakeBoardLock(carrier, true); }

int FileServices::TakeBoardLock(const std::string& carrier, bool shared) {
    if (boardLockDepth_ > 0) {
        ++boardLockDepth_;
        return 0;
    }
    boardLockHolder_.reset();
    boardLockRefused_.reset();
    boardLockOpenFailed_ = false;
    const auto giveUp = std::chrono::steady_clock::now() + boardLockPatience_;
    for (;;) {
        if (boardLockWaitEnded_ && boardLockWaitEnded_()) return EINTR;
        // Who holds the lock is looked up once, when the patience is out.
        const bool lastTry = std::chrono::steady_clock::now() >= giveUp;
        const int error = shared ? TryBoardReadLock(carrier, lastTry) : TryBoardLock(carrier, lastTry);
        if (error == 0) break;
        if (error == kTryAgainAtOnce && !lastTry) continue;
        if (error == kTryAgainAtOnce) return EWOULDBLOCK;
        if (error != EWOULDBLOCK || lastTry) return error;
        std::this_thread::sleep_for(kBoardLockRetry);
    }
    boardLockHolder_.reset();
    boardLockDepth_ = 1;
    boardLockShared_ = shared;
    return 0;
}

namespace {

// A carrier that no one could lock, whoever asks: not there, or no regular
// file (a directory under its name, say). Then the directory's lock stands
// in, as alike for every copy; one that may not open the file (EACCES) is
// refused instead, since another user's copy may well be holding it.
bool NoCarrier(int error) { return error == ENOENT || error == EISDIR || error == EINVAL; }

}  // namespace

int FileServices::TryBoardLock(const std::string& carrier, bool lookUpHolder) {
    std::string path;
    if (Locate(carrier, path) != 0) {
        boardLockPath_ = carrier;
        return ENOTUNIQ;  // the clash is kept for the box that names both
    }
    boardLockPath_ = path;
    RefusedLink refused;
    platform::FileHandle file = platform::kNoFile;
    int error = OpenFollowingLinks(fs_, path, platform::OpenAccess::kReadWrite, file, refused);
    if (NoCarrier(error)) {
        // Once the directory's lock is held the carrier must still be
        // missing: else a copy that made it meanwhile holds the carrier's lock.
        boardLockPath_ = platform::DirectoryOf(path);
        if ((error = fs_.LockDirectory(platform::DirectoryOf(path), directoryLock_))) return error;
        error = OpenFollowingLinks(fs_, path, platform::OpenAccess::kReadWrite, file, refused);
        if (NoCarrier(error)) {
            carrier_ = path;
            return 0;
        }
        if (directoryLock_ != platform::kNoFile) fs_.Close(directoryLock_);
        directoryLock_ = platform::kNoFile;
        if (error != 0) return error;
        fs_.Close(file);
        return kTryAgainAtOnce;
    }
    if (error != 0) {
        if (!refused.path.empty()) boardLockRefused_ = refused;
        boardLockOpenFailed_ = true;
        return error;
    }
    if ((error = LockCarrier(file, lookUpHolder))) return error;
    carrier_ = path;
    return 0;
}

int FileServices::TryBoardReadLock(const std::string& carrier, bool lookUpHolder) {
    std::string path;
    if (Locate(carrier, path) != 0) {
        boardLockPath_ = carrier;
        return ENOTUNIQ;
    }
    // A change that makes the carrier holds the directory's lock until it
    // is done, the carrier's too once it is made: the directory's shared
    // lock first keeps a reader from a carrier that is only being made.
    boardLockPath_ = platform::DirectoryOf(path);
    if (const int error = fs_.LockDirectoryShared(platform::DirectoryOf(path), directoryLock_)) return error;
    boardLockPath_ = path;
    RefusedLink refused;
    platform::FileHandle file = platform::kNoFile;
    int error = OpenFollowingLinks(fs_, path, platform::OpenAccess::kReadOnly, file, refused);
    if (NoCarrier(error)) {
        carrier_ = path;
        return 0;
    }
    if (error == 0) {
        error = LockCarrier(file, lookUpHolder, true);
    } else {
        if (!refused.path.empty()) boardLockRefused_ = refused;
        boardLockOpenFailed_ = true;
    }
    if (error != 0) {
        if (directoryLock_ != platform::kNoFile) fs_.Close(directoryLock_);
        directoryLock_ = platform::kNoFile;
        return error;
    }
    carrier_ = path;
    return 0;
}

int FileServices::LockCarrier(platform::FileHandle file, bool lookUpHolder, bool shared) {
    int error =
        fs_.Lock(file, kBoardLockByte, 1, shared ? platform::LockKind::kShared : platform::LockKind::kExclusive);
    if (error == EAGAIN || error == EACCES) {
        std::uint32_t user = 0;
        if (lookUpHolder && fs_.LockHolder(file, kBoardLockByte, 1, user) == 0) boardLockHolder_ = user;
        error = EWOULDBLOCK;
    }
    if (error != 0) {
        fs_.Close(file);
        return error;
    }
    boardLock_ = file;
    return 0;
}

int FileServices::NoteCreated(const std::string& path) {
    if (!MakesCarrier(path)) return 0;
    RefusedLink refused;
    platform::FileHandle file = platform::kNoFile;
    if (const int error = OpenFollowingLinks(fs_, path, platform::OpenAccess::kReadWrite, file, refused)) return error;
    return LockCarrier(file, false);
}

void FileServices::UnlockBoard() {
    if (boardLockDepth_ == 0 || --boardLockDepth_ > 0) return;
    if (boardLock_ != platform::kNoFile) fs_.Close(boardLock_);
    if (directoryLock_ != platform::kNoFile) fs_.Close(directoryLock_);
    boardLock_ = directoryLock_ = platform::kNoFile;
    carrier_.clear();
    boardLockShared_ = false;
}

}  // namespace af::board
