/*
 * Gives files of fixed-size records on POSIX descriptors, with operations on file names beside
 * them. An operation starts with Begin, which numbers it and may make it fail on purpose, and
 * normally finishes in End, which lowers a shared result flag or calls the after-operation hook.
 * RecordFile turns record positions into byte offsets for pread and pwrite, so the descriptor's
 * own position plays no part. At most one of its two buffers holds data at a time: reading flushes
 * the pending writes, and writing empties the read-ahead.
 */
#include "platform/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace af::platform {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Writes all of [data, data + size) at offset; returns the bytes written.
std::size_t WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The part before the last slash: "d/a" gives "d", "/a" gives "/" and a bare "a" gives ".", so the
// result can be opened as a directory.
std::string DirectoryOf(const std::string& name) {
    auto slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// Copies the bytes to a file that must not exist yet. It reports success only after fsync and
// close have both succeeded, since a write error may show up that late, and it removes the
// incomplete target on failure.
bool CopyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<std::uint8_t> buffer(kBufferBytes);
    bool ok = true;
    std::uint64_t offset = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        if (WriteAll(out, buffer.data(), static_cast<std::size_t>(n), offset) != static_cast<std::size_t>(n)) {
            ok = false;
            break;
        }
        offset += static_cast<std::uint64_t>(n);
    }
    ok = ok && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace

// Counts the operation even when no hook is set. On false the flag is already down, and the caller
// must return without calling End.
bool FileSystem::Begin(FileOp op) {
    long number = ++faults_.operations;
    if (faults_.shouldFail && faults_.shouldFail(number, op)) {
        lastOk_ = false;
        return false;
    }
    return true;
}

// Success does not raise the flag, so one failure in a run of operations stays visible until
// IOSucceeded reads it.
void FileSystem::End(FileOp op, bool ok) {
    if (!ok) {
        lastOk_ = false;
        return;
    }
    if (faults_.afterOp) faults_.afterOp(faults_.operations, op);
}

void FileSystem::Erase(const std::string& name) {
    if (!Begin(FileOp::kErase)) return;
    End(FileOp::kErase, ::unlink(name.c_str()) == 0);
}

void FileSystem::Rename(const std::string& from, const std::string& to) {
    if (!Begin(FileOp::kRename)) return;
    // DOS refuses to rename onto an existing name; link + unlink gives the same rule.
    bool ok = ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
    // EPERM is what link gives on file systems without hard links. rename would silently replace
    // an existing target, hence the Exists test before it.
    if (!ok && errno == EPERM) ok = !Exists(to) && ::rename(from.c_str(), to.c_str()) == 0;
    End(FileOp::kRename, ok);
}

void FileSystem::LinkOrCopy(const std::string& from, const std::string& to) {
    if (!Begin(FileOp::kLink)) return;
    bool ok = ::link(from.c_str(), to.c_str()) == 0;
    // EEXIST is a real refusal and gets no copy. After other errors the target is looked for
    // again, because the rename at the end would overwrite it.
    if (!ok && errno != EEXIST && !Exists(to)) {
        // Where links are not possible: a flushed copy under a name of its
        // own first, so `to` only ever names a whole file.
        const std::string copy = to + ".$$$";
        ::unlink(copy.c_str());
        ok = CopyFile(from, copy) && ::rename(copy.c_str(), to.c_str()) == 0;
        if (!ok) ::unlink(copy.c_str());
    }
    End(FileOp::kLink, ok);
}

void FileSystem::Replace(const std::string& from, const std::string& to) {
    if (!Begin(FileOp::kRename)) return;
    End(FileOp::kRename, ::rename(from.c_str(), to.c_str()) == 0);
}

void FileSystem::SyncDirectoryOf(const std::string& name) {
    if (!Begin(FileOp::kSync)) return;
    int fd = ::open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    End(FileOp::kSync, ok);
}

bool FileSystem::Exists(const std::string& name) const {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

RecordFile::RecordFile(FileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)) {}

RecordFile::~RecordFile() {
    // A handle left open by a fatal error: its data goes out, as DOS would
    // write it when the program ends.
    if (fd_ >= 0) {
        FlushWrites();
        ::close(fd_);
    }
}

void RecordFile::Bind(std::string name) { name_ = std::move(name); }

// Closes a descriptor still held and discards its buffers without flushing them, so pending writes
// survive a reopen only if Close came first.
void RecordFile::Adopt(int fd, std::size_t recordSize) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    recordSize_ = recordSize;
    position_ = 0;
    writeBuffer_.clear();
    readBuffer_.clear();
    onDiskEnd_ = 0;
}

void RecordFile::OpenExisting(std::size_t recordSize) {
    if (!fs_.Begin(FileOp::kOpen)) return;
    int fd = name_.empty() ? -1 : ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) Adopt(fd, recordSize);
    Done(FileOp::kOpen, fd >= 0);
}

void RecordFile::Create(std::size_t recordSize) {
    if (!fs_.Begin(FileOp::kCreate)) return;
    int fd = name_.empty() ? -1 : ::open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) Adopt(fd, recordSize);
    Done(FileOp::kCreate, fd >= 0);
}

// The buffer is emptied even after a short write, so the lost bytes are not tried again and the
// caller has to report the failure. With 256 bytes pending from offset 128 and only 100 written,
// onDiskEnd_ becomes 228 unless it was already higher.
bool RecordFile::FlushWrites() {
    if (writeBuffer_.empty()) return true;
    std::size_t done = WriteAll(fd_, writeBuffer_.data(), writeBuffer_.size(), writeStart_);
    onDiskEnd_ = std::max(onDiskEnd_, writeStart_ + done);
    bool ok = done == writeBuffer_.size();
    writeBuffer_.clear();
    return ok;
}

// Runs when Begin has refused a seek, size query, truncate, sync or close, to leave the buffer as
// the chosen kind of fault would. kStandard and kRefused change nothing, kCutShort lets half of
// the pending bytes reach the file, and other kinds drop them all; a close then also gives up the
// descriptor.
void RecordFile::FlushFailed(bool closing) {
    const FaultKind kind = fs_.faults_.kind;
    if (fd_ < 0 || kind == FaultKind::kStandard || kind == FaultKind::kRefused) return;
    if (kind == FaultKind::kCutShort && !writeBuffer_.empty()) {
        const std::size_t done = WriteAll(fd_, writeBuffer_.data(), writeBuffer_.size() / 2, writeStart_);
        onDiskEnd_ = std::max(onDiskEnd_, writeStart_ + done);
    }
    writeBuffer_.clear();
    if (closing) {
        ::close(fd_);
        fd_ = -1;
        readBuffer_.clear();
    }
}

void RecordFile::DropReadAhead() { readBuffer_.clear(); }

void RecordFile::Read(void* buffer, std::size_t count) {
    const std::size_t want = count * recordSize_;
    const std::uint64_t offset = position_ * recordSize_;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (!fs_.Begin(FileOp::kRead)) {
        // A file that ends early: half of the bytes arrive, the position stays.
        if (fs_.faults_.kind == FaultKind::kCutShort && fd_ >= 0 && FlushWrites()) {
            DropReadAhead();
            std::size_t got = 0;
            while (got < want / 2) {
                ssize_t n = ::pread(fd_, out + got, want / 2 - got, static_cast<off_t>(offset + got));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
        }
        return;
    }
    if (fd_ < 0 || !FlushWrites()) return Done(FileOp::kRead, false);
    std::size_t got = 0;
    while (got < want) {
        const std::uint64_t at = offset + got;
        // Serves what the read-ahead covers, then refills from the first missing byte. With
        // 100-byte records and 65536 bytes buffered from offset 0, record 655 starts at 65500: 36
        // bytes come from the buffer and 64 from the next pread.
        if (at >= readStart_ && at < readStart_ + readBuffer_.size()) {
            std::size_t take = std::min<std::size_t>(want - got, readStart_ + readBuffer_.size() - at);
            std::memcpy(out + got, readBuffer_.data() + (at - readStart_), take);
            got += take;
            continue;
        }
        readBuffer_.resize(std::max(kBufferBytes, want - got));
        ssize_t n;
        do n = ::pread(fd_, readBuffer_.data(), readBuffer_.size(), static_cast<off_t>(at));
        while (n < 0 && errno == EINTR);
        readStart_ = at;
        readBuffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n <= 0) break;
    }
    if (got != want) return Done(FileOp::kRead, false);
    position_ += count;
    Done(FileOp::kRead, true);
}

void RecordFile::Write(const void* buffer, std::size_t count) {
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    const std::size_t size = count * recordSize_;
    const std::uint64_t offset = position_ * recordSize_;
    if (!fs_.Begin(FileOp::kWrite)) {
        switch (fs_.faults_.kind) {
        case FaultKind::kRefused: break;
        case FaultKind::kNoRoom: writeBuffer_.clear(); break;
        default:
            // A disk that fills up: what was buffered and part of this write
            // reach the file, then the write fails.
            if (fd_ >= 0 && FlushWrites()) {
                std::size_t done = WriteAll(fd_, data, size / 2, offset);
                onDiskEnd_ = std::max(onDiskEnd_, offset + done);
            }
        }
        return;
    }
    if (fd_ < 0) return Done(FileOp::kWrite, false);
    DropReadAhead();
    // Only writes that continue the buffer can join it; a write elsewhere sends the old bytes out
    // first.
    if (!writeBuffer_.empty() && writeStart_ + writeBuffer_.size() != offset && !FlushWrites())
        return Done(FileOp::kWrite, false);
    if (writeBuffer_.empty()) writeStart_ = offset;
    writeBuffer_.insert(writeBuffer_.end(), data, data + size);
    // A write that stays in the buffer counts as successful, so a full disk may only show at a
    // later flush. With 128-byte records written in a row, the 512th fills 65536 bytes and
    // triggers one.
    bool ok = writeBuffer_.size() < kBufferBytes || FlushWrites();
    if (ok) position_ += count;
    Done(FileOp::kWrite, ok);
}

void RecordFile::Seek(std::uint64_t record) {
    if (!fs_.Begin(FileOp::kSeek)) return FlushFailed(false);
    bool ok = fd_ >= 0 && FlushWrites();
    if (ok) position_ = record;
    Done(FileOp::kSeek, ok);
}

std::uint64_t RecordFile::Size() {
    if (!fs_.Begin(FileOp::kSize)) {
        FlushFailed(false);
        return 0;
    }
    struct stat st {};
    bool ok = fd_ >= 0 && FlushWrites() && ::fstat(fd_, &st) == 0;
    Done(FileOp::kSize, ok);
    // A partial record at the end is not counted: 1000 bytes in records of 128 give 7. A failure
    // also gives 0, which only the flag tells from an empty file.
    return ok ? static_cast<std::uint64_t>(st.st_size) / recordSize_ : 0;
}

// Answers from the buffers where it can, without flushing or touching the flag. Otherwise it asks
// for the current size, so records appended by another program are noticed. A closed handle counts
// as at its end.
bool RecordFile::AtEnd() {
    if (fd_ < 0) return true;
    std::uint64_t end = writeBuffer_.empty() ? 0 : writeStart_ + writeBuffer_.size();
    const std::uint64_t offset = position_ * recordSize_;
    if (offset < end) return false;
    if (offset < readStart_ + readBuffer_.size() && offset >= readStart_) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return true;
    return offset >= static_cast<std::uint64_t>(st.st_size);
}

void RecordFile::Truncate(std::uint64_t records) {
    if (!fs_.Begin(FileOp::kTruncate)) return FlushFailed(false);
    // Pending writes go out before the cut; flushed afterwards, they could make the file longer
    // again.
    FlushWrites();
    DropReadAhead();
    bool ok = fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(records * recordSize_)) == 0;
    if (ok) onDiskEnd_ = std::min<std::uint64_t>(onDiskEnd_, records * recordSize_);
    Done(FileOp::kTruncate, ok);
}

void RecordFile::Sync() {
    if (!fs_.Begin(FileOp::kSync)) return FlushFailed(false);
    bool ok = fd_ >= 0 && FlushWrites() && ::fsync(fd_) == 0;
    Done(FileOp::kSync, ok);
}

void RecordFile::Close() {
    if (!fs_.Begin(FileOp::kClose)) return FlushFailed(true);
    if (fd_ < 0) return Done(FileOp::kClose, false);
    bool ok = FlushWrites();
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    readBuffer_.clear();
    Done(FileOp::kClose, ok);
}

// Locks or unlocks bytes without waiting: a range held by someone else gives an error at once.
// With 128-byte records, first 3 and count 2 cover 256 bytes from offset 384.
std::uint8_t RecordFile::LockRange(std::uint16_t first, std::uint16_t count, bool lock) {
    if (!fs_.Begin(FileOp::kLock)) {
        fs_.IOSucceeded();  // lock results are returned, not kept in the flag
        return 33;          // DOS "lock violation"
    }
    if (fd_ < 0) return 6;  // DOS "invalid handle"
    // Data written under a lock has to be in the file before the lock goes, or the next holder
    // would read old records.
    FlushWrites();
    struct flock fl {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(static_cast<std::uint32_t>(first * static_cast<std::uint32_t>(recordSize_)));
    fl.l_len = static_cast<off_t>(static_cast<std::uint32_t>(count * static_cast<std::uint32_t>(recordSize_)));
#ifdef F_OFD_SETLK
    // This lock belongs to the open file rather than the process, so closing another descriptor of
    // the same file does not release it. The zeroed l_pid is required here.
    int rc = ::fcntl(fd_, F_OFD_SETLK, &fl);
#else
    int rc = ::fcntl(fd_, F_SETLK, &fl);
#endif
    if (rc != 0) return static_cast<std::uint8_t>(errno & 0xFF);
    if (fs_.faults_.afterOp) fs_.faults_.afterOp(fs_.faults_.operations, FileOp::kLock);
    return 0;
}

std::uint8_t RecordFile::LockRecords(std::uint16_t first, std::uint16_t count) { return LockRange(first, count, true); }
std::uint8_t RecordFile::UnlockRecords(std::uint16_t first, std::uint16_t count) { return LockRange(first, count, false); }

}  // namespace af::platform
