// Record files over the file services, with the DOS conventions the program
// relies on: a fixed record size per open file, positions in records, one
// result flag read by IOSucceeded, byte-range locks.
// Other programs may open the same files at any time (no exclusive opens).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/file_services.h"
#include "platform/file_system.h"

namespace af::board {

// One file handle with a record size, as a DOS typed or untyped file.
// Reads and writes are buffered; written data reaches the file system only
// when the buffer is flushed: before any read, seek, size query, lock,
// truncate, sync and close, and when it is full.
class RecordFile {
public:
    RecordFile(FileServices& services, std::string name = {});
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Associates the handle with a file name (never fails).
    void Bind(std::string name);
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return file_ != platform::kNoFile; }

    // Opens an existing file for reading and writing, shared with other programs.
    void OpenExisting(std::size_t recordSize);
    // As OpenExisting, for a file that is only read: where reading and
    // writing is refused (a file or disk the user may only read), the file
    // is opened for reading alone, and its locks are read locks.
    void OpenForReading(std::size_t recordSize);
    // Creates the file, or truncates it if it exists, and opens it.
    void Create(std::size_t recordSize);
    // Creates the file only where no name is there in any form (a symbolic
    // link included, which is never followed), with permission bits `mode`.
    void CreateNew(std::size_t recordSize, std::uint32_t mode);
    // Gives the open file the owner, group and mode of `model`: the mode
    // always (a failure is kept for IOSucceeded), owner and group as far as
    // the process may set them.
    void TakeOwnerAndMode(const platform::FileStatus& model);
    std::size_t RecordSize() const { return recordSize_; }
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
    // The open file's identity, mode, owner and size in bytes (what was
    // written so far included).
    platform::FileStatus Status();
    // True when the position is at or beyond the end of the file. When the
    // size cannot be learnt it fails (for IOSucceeded) and answers true.
    bool AtEnd();
    // Cuts the file after `records` records.
    void Truncate(std::uint64_t records);
    // Forces written data to the disk.
    void Sync();
    void Close();

    // Byte-range locks over First x R .. (First + Count) x R (R the record
    // size); 0 on success, else the low byte of the system's error code.
    // Write locks, but read locks on a file opened for reading alone, which
    // takes no write lock.
    std::uint8_t LockRecords(std::uint16_t first, std::uint16_t count);
    std::uint8_t UnlockRecords(std::uint16_t first, std::uint16_t count);

    // Hands the buffered writes to the file system, without forcing them
    // to the disk: a failure of theirs shows here, apart from a failed Sync.
    void WriteOut();

    // Where the last failed write stopped: the byte offset up to which its
    // data reached the file system (where it began when none did), for
    // cutting off what it left half-way.
    std::uint64_t FailedWriteEnd() const { return failedWriteEnd_; }

private:
    platform::FileSystem& Fs() { return services_.System(); }
    // Makes a newly opened file this handle's file, at position 0.
    void Adopt(platform::FileHandle file, std::size_t recordSize);
    // Hands the buffered writes to the file system; 0 or an error number.
    int FlushWrites();
    void DropReadAhead();
    std::uint8_t LockRange(std::uint16_t first, std::uint16_t count, bool lock);
    void Done(int error) { services_.Note(error, name_); }

    FileServices& services_;
    std::string name_;
    platform::FileHandle file_ = platform::kNoFile;
    bool readOnly_ = false;  // opened for reading alone
    std::size_t recordSize_ = 1;
    std::uint64_t position_ = 0;  // in records, as the program sees it
    std::vector<std::uint8_t> writeBuffer_;
    std::uint64_t writeStart_ = 0;  // byte offset of writeBuffer_[0]
    std::vector<std::uint8_t> readBuffer_;
    std::uint64_t readStart_ = 0;  // byte offset of readBuffer_[0]
    std::uint64_t failedWriteEnd_ = 0;
};

}  // namespace af::board
