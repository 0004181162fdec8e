// The file services the program works through, on any FileSystem: the
// program-wide result of the last file operation, which IOSucceeded reads,
// the error number of the last failure, and the operations on names.
#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace af::platform {

class RecordFile;

// Two names in one directory that differ only by case: either may be the
// file meant, so neither is used.
struct NameClash {
    std::string first;
    std::string second;
};

class FileServices {
public:
    explicit FileServices(FileSystem& fileSystem) : fs_(fileSystem) {}
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    FileSystem& System() { return fs_; }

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

    // The path under which `name` stands on disk, whatever the case of its
    // last part; the name as given when none matches. 0, or ENOTUNIQ after
    // keeping the clash for TakeNameClash when two names match.
    int Locate(const std::string& name, std::string& onDisk);
    // The clash that made the last Locate fail, once.
    std::optional<NameClash> TakeNameClash() { return std::exchange(clash_, std::nullopt); }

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
    int LockBoard(const std::string& directory);
    void UnlockBoard();
    void SetBoardLockPatience(std::chrono::milliseconds patience) { boardLockPatience_ = patience; }

private:
    friend class RecordFile;
    friend class FileReplacement;
    // Keeps the result of one operation (0 or an error number).
    void Note(int error, const std::string& path = {}) {
        if (error == 0) return;
        lastOk_ = false;
        lastError_ = error;
        lastFailedPath_ = path;
    }
    // A flushed copy of `from` under the new name `to`, made exclusively and
    // gone again when it fails; 0 or an error number.
    int CopyFile(const std::string& from, const std::string& to);

    FileSystem& fs_;
    bool lastOk_ = true;
    int lastError_ = 0;
    std::string lastFailedPath_;
    std::optional<NameClash> clash_;
    std::mt19937 nameDraws_{std::random_device{}()};
    FileHandle boardLock_ = kNoFile;
    int boardLockDepth_ = 0;
    // A change of the board takes a second or so; a copy waiting longer
    // than that most likely waits for a person at the other copy's screen.
    std::chrono::milliseconds boardLockPatience_{1500};
};

}  // namespace af::platform
