// Record files over POSIX descriptors, with the DOS conventions the program
// relies on: a fixed record size per open file, positions in records, one
// result flag read by IOSucceeded, byte-range locks, erase and rename.
// Other programs may open the same files at any time (no exclusive opens).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace af::platform {

// Every kind of file operation, for the fault-injection seam.
enum class FileOp {
    kOpen, kCreate, kRead, kWrite, kSeek, kSize, kClose, kErase, kRename, kLink, kSync, kLock, kTruncate,
};

// Makes chosen operations fail, for tests. Unarmed it changes nothing.
struct FaultInjector {
    // Called before each operation with its running number (from 1);
    // returning true makes that operation fail as the platform would.
    std::function<bool(long number, FileOp op)> shouldFail;
    // Called after each operation succeeded, e.g. to stop the process there.
    std::function<void(long number, FileOp op)> afterOp;
    long operations = 0;
};

class RecordFile;

// The file services and the program-wide result of the last file operation.
class FileSystem {
public:
    // True when the most recent file operation succeeded; reading it clears it.
    bool IOSucceeded() {
        bool ok = lastOk_;
        lastOk_ = true;
        return ok;
    }
    // Erases a file by name.
    void Erase(const std::string& name);
    // Renames a file; fails when the new name exists.
    void Rename(const std::string& from, const std::string& to);
    // Makes `to` a second name of `from` (a hard link, or a flushed copy where
    // links are not possible); fails when `to` exists.
    void LinkOrCopy(const std::string& from, const std::string& to);
    // Renames `from` over `to`, replacing it in one step.
    void Replace(const std::string& from, const std::string& to);
    // Flushes the directory holding `name`, so renames in it survive a crash.
    void SyncDirectoryOf(const std::string& name);
    bool Exists(const std::string& name) const;

    FaultInjector& Faults() { return faults_; }

private:
    friend class RecordFile;
    // Runs the injection check; returns false when this operation must fail.
    bool Begin(FileOp op);
    void End(FileOp op, bool ok);

    bool lastOk_ = true;
    FaultInjector faults_;
};

// One file handle with a record size, as a DOS typed or untyped file.
// Reads and writes are buffered; the buffer is flushed before any seek,
// size query, lock, truncate, sync and close.
class RecordFile {
public:
    RecordFile(FileSystem& fs, std::string name = {});
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Associates the handle with a file name (never fails).
    void Bind(std::string name);
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Opens an existing file for reading and writing, shared with other programs.
    void OpenExisting(std::size_t recordSize);
    // Creates the file, or truncates it if it exists, and opens it.
    void Create(std::size_t recordSize);
    // Reads `count` whole records; a short read fails.
    void Read(void* buffer, std::size_t count = 1);
    // Writes `count` records; a short write fails and leaves what was written.
    void Write(const void* buffer, std::size_t count = 1);
    // Moves to record number `record` (from 0).
    void Seek(std::uint64_t record);
    // Current position in records.
    std::uint64_t Position() const { return position_; }
    // Size in whole records.
    std::uint64_t Size();
    // True when the position is at or beyond the end of the file.
    bool AtEnd();
    // Cuts the file after `records` records.
    void Truncate(std::uint64_t records);
    // Forces written data to the disk.
    void Sync();
    void Close();

    // Byte-range locks over First x R .. (First + Count) x R (R the record
    // size); 0 on success, else the low byte of the system's error code.
    std::uint8_t LockRecords(std::uint16_t first, std::uint16_t count);
    std::uint8_t UnlockRecords(std::uint16_t first, std::uint16_t count);

    // Bytes that reached the file since it was opened or created, counting
    // the position where a failed write stopped (for cutting partial records).
    std::uint64_t BytesOnDisk() const { return onDiskEnd_; }

private:
    // Makes a newly opened descriptor this handle's file, at position 0.
    void Adopt(int fd, std::size_t recordSize);
    bool FlushWrites();
    void DropReadAhead();
    std::uint8_t LockRange(std::uint16_t first, std::uint16_t count, bool lock);
    void Done(FileOp op, bool ok) { fs_.End(op, ok); }

    FileSystem& fs_;
    std::string name_;
    int fd_ = -1;
    std::size_t recordSize_ = 1;
    std::uint64_t position_ = 0;  // in records, as the program sees it
    std::vector<std::uint8_t> writeBuffer_;
    std::uint64_t writeStart_ = 0;  // byte offset of writeBuffer_[0]
    std::vector<std::uint8_t> readBuffer_;
    std::uint64_t readStart_ = 0;  // byte offset of readBuffer_[0]
    std::uint64_t onDiskEnd_ = 0;
};

}  // namespace af::platform
