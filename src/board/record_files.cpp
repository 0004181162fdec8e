#include "board/record_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "board/link_rule.h"

namespace af::board {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// The error of a read that the end of the file cut short, and of an
// operation on a handle with no file open.
constexpr int kEndedEarly = ENODATA;
constexpr int kNotOpen = EBADF;

}  // namespace

RecordFile::RecordFile(FileServices& services, std::string name) : services_(services), name_(std::move(name)) {}

RecordFile::~RecordFile() {
    // A handle left open by a fatal error: its data goes out, as DOS would
    // write it when the program ends.
    if (file_ != platform::kNoFile) {
        FlushWrites();
        Fs().Close(file_);
    }
}

void RecordFile::Bind(std::string name) { name_ = std::move(name); }

void RecordFile::Adopt(platform::FileHandle file, std::size_t recordSize) {
    if (file_ != platform::kNoFile) Fs().Close(file_);
    file_ = file;
    readOnly_ = false;
    recordSize_ = recordSize;
    position_ = 0;
    writeBuffer_.clear();
    readBuffer_.clear();
    failedWriteEnd_ = 0;
}

void RecordFile::OpenExisting(std::size_t recordSize) {
    platform::FileHandle file = platform::kNoFile;
    std::string path;
    RefusedLink refused;
    int error = name_.empty() ? ENOENT : services_.Locate(name_, path);
    if (error == 0) error = OpenFollowingLinks(Fs(), path, platform::OpenAccess::kReadWrite, file, refused);
    if (error == 0) Adopt(file, recordSize);
    services_.NoteOpen(error, name_, refused);
}

void RecordFile::OpenForReading(std::size_t recordSize) {
    platform::FileHandle file = platform::kNoFile;
    std::string path;
    RefusedLink refused;
    int error = name_.empty() ? ENOENT : services_.Locate(name_, path);
    if (error == 0) error = OpenFollowingLinks(Fs(), path, platform::OpenAccess::kReadWrite, file, refused);
    const bool denied = refused.path.empty() && (error == EACCES || error == EPERM || error == EROFS);
    if (denied) error = OpenFollowingLinks(Fs(), path, platform::OpenAccess::kReadOnly, file, refused);
    if (error == 0) {
        Adopt(file, recordSize);
        readOnly_ = denied;
    }
    services_.NoteOpen(error, name_, refused);
}

void RecordFile::Create(std::size_t recordSize) {
    platform::FileHandle file = platform::kNoFile;
    std::string path;
    RefusedLink refused;
    int error = name_.empty() ? ENOENT : services_.Locate(name_, path);
    // The board's area file, made by a change that holds the board lock
    // while it was missing: made only where it is still missing, never over
    // one someone made meanwhile, and it takes the lock before anything else.
    const bool carrier = error == 0 && services_.MakesCarrier(path);
    if (error == 0) error = CreateFollowingLinks(Fs(), path, 0666, carrier, file, refused);
    if (error == 0 && carrier && (error = services_.NoteCreated(path)) != 0) Fs().Close(file);
    if (error == 0) Adopt(file, recordSize);
    services_.NoteOpen(error, name_, refused);
}

void RecordFile::CreateNew(std::size_t recordSize, std::uint32_t mode) {
    platform::FileHandle file = platform::kNoFile;
    const int error = name_.empty() ? ENOENT : Fs().Create(name_, mode, true, file);
    if (error == 0) Adopt(file, recordSize);
    Done(error);
}

void RecordFile::TakeOwnerAndMode(const platform::FileStatus& model) {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    platform::FileStatus now;
    if (const int error = Fs().Status(file_, now)) return Done(error);
    // Only a privileged process may give a file away; any process may give
    // it a group it belongs to. Where neither is allowed the file stays ours.
    if (now.owner != model.owner || now.group != model.group) {
        if (Fs().SetOwner(file_, model.owner, model.group) != 0 && now.group != model.group)
            Fs().SetOwner(file_, -1, model.group);
    }
    // The mode last: set before the group, group bits would be the wrong group's.
    Done(Fs().SetMode(file_, model.mode));
}

int RecordFile::FlushWrites() {
    if (writeBuffer_.empty()) return 0;
    std::size_t done = 0;
    int error = Fs().WriteAt(file_, writeBuffer_.data(), writeBuffer_.size(), writeStart_, done);
    if (error == 0 && done != writeBuffer_.size()) error = EIO;
    if (error != 0) failedWriteEnd_ = writeStart_ + std::min(done, writeBuffer_.size());
    writeBuffer_.clear();
    return error;
}

void RecordFile::DropReadAhead() { readBuffer_.clear(); }

void RecordFile::Read(void* buffer, std::size_t count) {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    if (const int error = FlushWrites()) return Done(error);
    const std::size_t want = count * recordSize_;
    const std::uint64_t offset = position_ * recordSize_;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < want) {
        const std::uint64_t at = offset + got;
        if (at >= readStart_ && at < readStart_ + readBuffer_.size()) {
            const std::size_t take = std::min<std::size_t>(want - got, readStart_ + readBuffer_.size() - at);
            std::memcpy(out + got, readBuffer_.data() + (at - readStart_), take);
            got += take;
            continue;
        }
        // A read of a buffer's worth or more goes straight into the caller's
        // buffer: it is not copied twice.
        if (want - got >= kBufferBytes) {
            std::size_t n = 0;
            const int error = Fs().ReadAt(file_, out + got, want - got, at, n);
            got += std::min(n, want - got);
            // What did arrive stands in the caller's buffer; the position stays.
            if (error != 0) return Done(error);
            if (n == 0) break;
            continue;
        }
        readBuffer_.resize(kBufferBytes);
        std::size_t n = 0;
        const int error = Fs().ReadAt(file_, readBuffer_.data(), readBuffer_.size(), at, n);
        readStart_ = at;
        readBuffer_.resize(std::min(n, readBuffer_.size()));
        if (error != 0) {
            // What did arrive stands in the caller's buffer; the position stays.
            std::memcpy(out + got, readBuffer_.data(), std::min(want - got, readBuffer_.size()));
            DropReadAhead();
            return Done(error);
        }
        if (n == 0) break;
    }
    if (got != want) return Done(kEndedEarly);
    position_ += count;
}

void RecordFile::Write(const void* buffer, std::size_t count) {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    const std::size_t size = count * recordSize_;
    const std::uint64_t offset = position_ * recordSize_;
    DropReadAhead();
    if (!writeBuffer_.empty() && writeStart_ + writeBuffer_.size() != offset) {
        if (const int error = FlushWrites()) return Done(error);
    }
    if (writeBuffer_.empty()) writeStart_ = offset;
    writeBuffer_.insert(writeBuffer_.end(), data, data + size);
    const int error = writeBuffer_.size() < kBufferBytes ? 0 : FlushWrites();
    if (error == 0) position_ += count;
    Done(error);
}

void RecordFile::Seek(std::uint64_t record) {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    if (const int error = FlushWrites()) return Done(error);
    position_ = record;
}

std::uint64_t RecordFile::Size() {
    if (file_ == platform::kNoFile) {
        Done(kNotOpen);
        return 0;
    }
    platform::FileStatus status;
    int error = FlushWrites();
    if (error == 0) error = Fs().Status(file_, status);
    Done(error);
    return error == 0 ? status.size / recordSize_ : 0;
}

platform::FileStatus RecordFile::Status() {
    platform::FileStatus status;
    if (file_ == platform::kNoFile) {
        Done(kNotOpen);
        return status;
    }
    int error = FlushWrites();
    if (error == 0) error = Fs().Status(file_, status);
    Done(error);
    return status;
}

bool RecordFile::AtEnd() {
    if (file_ == platform::kNoFile) return true;
    const std::uint64_t end = writeBuffer_.empty() ? 0 : writeStart_ + writeBuffer_.size();
    const std::uint64_t offset = position_ * recordSize_;
    if (offset < end) return false;
    if (offset < readStart_ + readBuffer_.size() && offset >= readStart_) return false;
    platform::FileStatus status;
    if (const int error = Fs().Status(file_, status)) {
        Done(error);
        return true;
    }
    return offset >= status.size;
}

void RecordFile::Truncate(std::uint64_t records) {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    // What was written goes out first; should that fail, the file is still
    // cut, and the failure is the one reported.
    const int flushError = FlushWrites();
    DropReadAhead();
    const std::uint64_t size = records * recordSize_;
    const int error = Fs().Truncate(file_, size);
    Done(flushError != 0 ? flushError : error);
}

void RecordFile::WriteOut() {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    Done(FlushWrites());
}

void RecordFile::Sync() {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    int error = FlushWrites();
    if (error == 0) error = Fs().Flush(file_);
    Done(error);
}

void RecordFile::Close() {
    if (file_ == platform::kNoFile) return Done(kNotOpen);
    const int flushError = FlushWrites();
    // The handle is gone after a close, whether it succeeded or not.
    const int closeError = Fs().Close(file_);
    file_ = platform::kNoFile;
    readBuffer_.clear();
    Done(flushError != 0 ? flushError : closeError);
}

std::uint8_t RecordFile::LockRange(std::uint16_t first, std::uint16_t count, bool lock) {
    if (file_ == platform::kNoFile) return 6;  // DOS "invalid handle"
    // What was written goes out before the range changes hands; a failure
    // of that is a write failure, kept for IOSucceeded like any other.
    if (const int error = FlushWrites()) Done(error);
    // Both computed in 32 bits, as DOS takes them.
    const auto start = static_cast<std::uint32_t>(first * static_cast<std::uint32_t>(recordSize_));
    const auto length = static_cast<std::uint32_t>(count * static_cast<std::uint32_t>(recordSize_));
    // Lock results are returned, not kept for IOSucceeded.
    using platform::LockKind;
    const LockKind kind = !lock ? LockKind::kUnlock : readOnly_ ? LockKind::kShared : LockKind::kExclusive;
    const int error = Fs().Lock(file_, start, length, kind);
    return static_cast<std::uint8_t>(error & 0xFF);
}

std::uint8_t RecordFile::LockRecords(std::uint16_t first, std::uint16_t count) { return LockRange(first, count, true); }
std::uint8_t RecordFile::UnlockRecords(std::uint16_t first, std::uint16_t count) {
    return LockRange(first, count, false);
}

}  // namespace af::board
