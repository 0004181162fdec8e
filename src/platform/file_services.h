// The file services the program works through, on any FileSystem: the
// program-wide result of the last file operation, which IOSucceeded reads,
// the error number of the last failure, and the operations on names.
#pragma once

#include <chrono>
#include <random>
#include <string>

#include "platform/file_system.h"

namespace af::platform {

class RecordFile;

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
    // The error number (errno value) of the most recent failed operation.
    int LastError() const { return lastError_; }

    // Erases a file by name.
    void Erase(const std::string& name);
    // Makes `to` a second name of `from` (a hard link, or a flushed copy where
    // the file system cannot link); fails when `to` exists.
    void LinkOrCopy(const std::string& from, const std::string& to);
    // Renames `from` over `to`, replacing it in one step.
    void Replace(const std::string& from, const std::string& to);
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
    void Note(int error) {
        if (error == 0) return;
        lastOk_ = false;
        lastError_ = error;
    }
    // A flushed copy of `from` under the new name `to`, made exclusively and
    // gone again when it fails; 0 or an error number.
    int CopyFile(const std::string& from, const std::string& to);

    FileSystem& fs_;
    bool lastOk_ = true;
    int lastError_ = 0;
    std::mt19937 nameDraws_{std::random_device{}()};
    FileHandle boardLock_ = kNoFile;
    int boardLockDepth_ = 0;
    // A change of the board takes a second or so; a copy waiting longer
    // than that most likely waits for a person at the other copy's screen.
    std::chrono::milliseconds boardLockPatience_{1500};
};

}  // namespace af::platform
