// The file services the program works through, on any FileSystem: the
// program-wide result of the last file operation, which IOSucceeded reads,
// the error number of the last failure, and the operations on names.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "board/link_rule.h"
#include "board/listed_names.h"
#include "platform/file_system.h"

namespace af::board {

class RecordFile;

// Two names in one directory that differ only by case: either may be the
// file meant, so neither is used.
struct NameClash {
    std::string first;
    std::string second;
};

class FileServices {
public:
    explicit FileServices(platform::FileSystem& fileSystem) : listed_(fileSystem), fs_(listed_) {}
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    platform::FileSystem& System() { return fs_; }

    // One operation (a command, or one action on the screen): while one is
    // under way, a directory is listed once, however many of its files the
    // operation looks up. Operations within one are part of it.
    class Operation {
    public:
        explicit Operation(FileServices& services) : listed_(services.listed_) { listed_.BeginOperation(); }
        ~Operation() { listed_.EndOperation(); }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        ListedNames& listed_;
    };
    // Within an operation: every directory is listed again at its next need.
    void ListAfresh() { listed_.ListAfresh(); }

    // True when the most recent file operation succeeded; reading it clears it.
    bool IOSucceeded() {
        const bool ok = lastOk_;
        lastOk_ = true;
        return ok;
    }
    // The error number (errno value) of the most recent failed operation,
    // and the path it worked on.
    int LastError() const { return lastError_; }
    const std::string& LastFailedPath() const { return lastFailedPath_; }
    // The link that the rule for links refused, when that was the most
    // recent failure (its error is EACCES, its path the link's).
    const std::optional<RefusedLink>& LastRefusedLink() const { return lastRefusedLink_; }

    // The path under which `name` stands on disk, whatever the case of its
    // last part; the name as given when none matches. 0, or ENOTUNIQ after
    // keeping the clash for TakeNameClash when two names match.
    int Locate(const std::string& name, std::string& onDisk);
    // The clash that made the last Locate fail, once.
    std::optional<NameClash> TakeNameClash() { return std::exchange(clash_, std::nullopt); }

    // Where `name` leads through its symbolic links, by the rule for links
    // (link_rule.h); a missing file is no failure. For IOSucceeded, a link
    // the rule refuses kept as such.
    void FollowLinks(const std::string& name, std::string& target);
    // Erases a file by name.
    void Erase(const std::string& name);
    // Makes `to` a second name of `from` (a hard link, or a flushed copy where
    // the file system cannot link); fails when `to` exists.
    void LinkOrCopy(const std::string& from, const std::string& to);
    // Renames `from` over `to`, replacing it in one step.
    void Replace(const std::string& from, const std::string& to);
    // Swaps the files two existing names lead to, in one step (FileSystem::Exchange).
    void Exchange(const std::string& first, const std::string& second);
    // Flushes the directory holding `name`, so renames in it survive a crash.
    void SyncDirectoryOf(const std::string& name);
    // `stem`, a dot and eight hexadecimal digits chosen at random: a name for
    // a temporary file, which its creator makes exclusively and tries again
    // under another name while one is taken.
    std::string UniqueName(const std::string& stem);
    // True when the name is there in any form (a symbolic link is not
    // followed), or may be: only a name known to be absent is false.
    bool Exists(const std::string& name);

    // The board lock: one copy of the program at a time changes the board's
    // files, holding it for the whole change. Takes within a change that
    // already holds it share it. Waits up to the patience for another copy
    // to let go; 0, or the error (EWOULDBLOCK: another copy still holds it).
    // Nothing is kept for IOSucceeded.
    //
    // The lock is a write lock of this open file on one byte of `carrier`
    // (the board's area file) far beyond any record, at kBoardLockByte: a
    // write lock needs the file open for writing, so a user who may only
    // read the board cannot take it; the file is never replaced, so no
    // replacement moves it; the board programs' record locks (DOS's 32-bit
    // ranges) never reach it; and it goes with the process. Where the
    // carrier is not there yet, the lock is the carrier's directory's own
    // (flock) until a change makes the carrier (see NoteCreated), which
    // then takes the carrier's lock at once.
    int LockBoard(const std::string& carrier);
    // The board lock taken for reading, by a copy that reads the board's
    // files and must never see a change half made: any number of readers
    // hold it together, and a change waits for them as they wait for it,
    // with the same patience. It is a read lock of the same byte, which
    // needs the carrier open for reading only, so a user who may only read
    // the board can take it; where the carrier is not there, a shared lock
    // of its directory, which the directory's lock of a change keeps out.
    // A read take within a hold of either kind shares it; a change's take
    // within a read hold is refused (EDEADLK): no lock is made stronger.
    int LockBoardForReading(const std::string& carrier);
    void UnlockBoard();
    void SetBoardLockPatience(std::chrono::milliseconds patience) { boardLockPatience_ = patience; }
    // Asked between the tries of a wait for the board lock: true gives the
    // wait up with EINTR (a signal asked the run to end meanwhile).
    void SetBoardLockWaitEnd(std::function<bool()> ended) { boardLockWaitEnded_ = std::move(ended); }
    // True while this copy holds the board lock.
    bool HoldsBoardLock() const { return boardLockDepth_ > 0; }
    // Of the last LockBoard that failed: the user of a process holding the
    // lock, where it could be learnt, and the link to the carrier that was
    // refused, if that was why.
    const std::optional<std::uint32_t>& BoardLockHolder() const { return boardLockHolder_; }
    const std::optional<RefusedLink>& BoardLockRefusedLink() const { return boardLockRefused_; }
    // The path the last LockBoard worked on (the carrier as found, or its
    // directory), and whether what failed was the open of the carrier.
    const std::string& BoardLockPath() const { return boardLockPath_; }
    bool BoardLockOpenFailed() const { return boardLockOpenFailed_; }

    // The byte of the carrier that the board lock takes: far past any
    // record (65535 of 224 bytes end below 2^24) and any 32-bit DOS lock.
    static constexpr std::uint64_t kBoardLockByte = std::uint64_t{1} << 62;

private:
    friend class RecordFile;
    friend class FileReplacement;
    // Keeps the result of one operation (0 or an error number).
    void Note(int error, const std::string& path = {}) {
        if (error == 0) return;
        lastOk_ = false;
        lastError_ = error;
        lastFailedPath_ = path;
        lastRefusedLink_.reset();
    }
    // Keeps the failure of an open that the rule for links refused.
    void Refuse(const RefusedLink& link) {
        Note(EACCES, link.path);
        lastRefusedLink_ = link;
    }
    // Keeps an open's result: a refused link as such.
    void NoteOpen(int error, const std::string& path, const RefusedLink& refused) {
        if (error == EACCES && !refused.path.empty()) Refuse(refused);
        else Note(error, path);
    }
    // True when `path` is the carrier that the held board lock found missing.
    bool MakesCarrier(const std::string& path) const {
        return boardLockDepth_ > 0 && !boardLockShared_ && boardLock_ == platform::kNoFile && path == carrier_;
    }
    // The carrier just made under `path` (see MakesCarrier): its own lock is
    // taken now. 0, or EWOULDBLOCK when another copy took it first (in the
    // moment since the file appeared), or the error that stopped it.
    int NoteCreated(const std::string& path);
    // Takes the board lock's byte on the open carrier `file`, which then
    // holds the lock; else `file` is closed. 0, EWOULDBLOCK while another
    // copy holds it (`lookUpHolder`: learn that copy's user), or an error.
    int LockCarrier(platform::FileHandle file, bool lookUpHolder, bool shared = false);
    // Waits up to the patience for the lock, of either kind.
    int TakeBoardLock(const std::string& carrier, bool shared);
    // One try at the board lock: 0, an error, or kTryAgainAtOnce (-1).
    // `lookUpHolder`: when another copy holds it, learn that copy's user.
    int TryBoardLock(const std::string& carrier, bool lookUpHolder);
    // One try at the lock for reading: the directory's shared lock first,
    // so that no change making the carrier is under way, then the carrier's
    // read lock where the carrier is there.
    int TryBoardReadLock(const std::string& carrier, bool lookUpHolder);
    // A flushed copy of `from` under the new name `to`, made exclusively and
    // gone again when it fails; 0 or an error number.
    int CopyFile(const std::string& from, const std::string& to);

    ListedNames listed_;        // the file system, its directories listed once an operation
    platform::FileSystem& fs_;  // listed_, as the file system every operation goes through
    bool lastOk_ = true;
    int lastError_ = 0;
    std::string lastFailedPath_;
    std::optional<NameClash> clash_;
    std::mt19937 nameDraws_{std::random_device{}()};
    std::optional<RefusedLink> lastRefusedLink_;
    platform::FileHandle boardLock_ = platform::kNoFile;      // the carrier, holding the lock byte
    platform::FileHandle directoryLock_ = platform::kNoFile;  // while the carrier was not there
    std::string carrier_;                 // as the held lock found it
    int boardLockDepth_ = 0;
    bool boardLockShared_ = false;  // the hold is for reading
    std::optional<std::uint32_t> boardLockHolder_;
    std::optional<RefusedLink> boardLockRefused_;
    std::string boardLockPath_;
    bool boardLockOpenFailed_ = false;
    // A change of the board takes a second or so; a copy waiting longer
    // than that most likely waits for a person at the other copy's screen.
    std::chrono::milliseconds boardLockPatience_{1500};
    std::function<bool()> boardLockWaitEnded_;
};

}  // namespace af::board
