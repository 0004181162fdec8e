// The file services the program works through, on any FileSystem: the
// program-wide result of the last file operation, which IOSucceeded reads,
// the error number of the last failure, and the operations on names.
#pragma once

#include <optional>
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
    // Flushes the directory holding `name`, so renames in it survive a crash.
    void SyncDirectoryOf(const std::string& name);
    // True when the name is there in any form (a symbolic link is not
    // followed), or may be: only a name known to be absent is false.
    bool Exists(const std::string& name);

private:
    friend class RecordFile;
    // Keeps the result of one operation (0 or an error number).
    void Note(int error, const std::string& path = {}) {
        if (error == 0) return;
        lastOk_ = false;
        lastError_ = error;
        lastFailedPath_ = path;
    }
    // A flushed copy of `from` under the new name `to`; 0 or an error number.
    int CopyFile(const std::string& from, const std::string& to);

    FileSystem& fs_;
    bool lastOk_ = true;
    int lastError_ = 0;
    std::string lastFailedPath_;
    std::optional<NameClash> clash_;
};

}  // namespace af::platform
