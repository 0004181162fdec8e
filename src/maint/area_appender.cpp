#include "maint/area_appender.h"

#include <algorithm>
#include <string_view>

#include "maint/area_files.h"
#include "maint/filled_text.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// Before the failure that stopped the run, as the toolkit's error box puts
// it before a non-fatal error (and a command's report knows it there).
constexpr std::string_view kErrorPrefix = "Error ";

}  // namespace

AreaAppender::AreaAppender(files::FileConventions& files, board::RecordFile& areaFile, board::RecordFile& areaIndex,
                           std::uint64_t records, std::uint64_t entries, std::size_t batchRecords)
    : files_(files), dat_(areaFile), idx_(areaIndex), batchRecords_(std::max<std::size_t>(batchRecords, 1)),
      firstRecords_(records), firstEntries_(entries), recordsOnDisk_(records), datEnd_(records), entries_(entries),
      entriesOnDisk_(entries), idxEnd_(entries) {}

bool AreaAppender::Room() {
    if (stopped_) return false;
    std::string notice;
    if (recordsOnDisk_ + Gathered() >= kMaxRecords)
        notice = FileNotice(AreaFileName(), texts::AreaFileFull());
    else if (entries_ + Gathered() >= kMaxRecords)
        notice = FileNotice(AreaIndexName(), texts::AreaIndexFull());
    if (notice.empty()) return true;
    Finish();
    if (!stopped_) told_.push_back({notice, true});
    stopped_ = true;
    return false;
}

void AreaAppender::Expect(std::uint64_t definitions) {
    batch_.reserve(std::min<std::uint64_t>(batchRecords_, definitions) * area::kAreaRecordSize);
}

void AreaAppender::Append(const area::AreaRecord& record) {
    if (stopped_) return;
    batch_.insert(batch_.end(), record.Raw().begin(), record.Raw().end());
    if (Gathered() == batchRecords_) PutBatchOnDisk();
}

void AreaAppender::Finish() {
    if (stopped_) return;
    if (Gathered() > 0) PutBatchOnDisk();
    if (stopped_) return;
    if (entriesOnDisk_ < entries_) SyncIndex();
    if (stopped_) EndAfterFailure();
}

void AreaAppender::PutBatchOnDisk() {
    std::uint64_t count = Gathered();
    // The room, flushed to disk with the entries of the batch before.
    const std::vector<std::uint8_t> zeros(count * kIndexEntrySize, 0);
    idx_.Seek(entries_);
    idx_.Write(zeros.data(), count);
    idx_.WriteOut();
    if (files_.IOSucceeded()) {
        idxEnd_ = entries_ + count;
    } else {
        // A disk that takes only part of the room makes the batch smaller.
        Stop(AreaIndexName());
        const std::uint64_t reached = idx_.FailedWriteEnd() / kIndexEntrySize;
        idxEnd_ = std::max(entries_, reached);
        count = std::min(count, idxEnd_ - entries_);
        halfEntry_ = idx_.FailedWriteEnd() % kIndexEntrySize != 0;
    }
    // A failed flush of the room ends the run before the batch.
    if (count == 0 || !SyncIndex() || indexFlushFailed_) return EndAfterFailure();

    // The records, on disk before any entry names them.
    if (WriteRecords(count)) {
        datEnd_ = recordsOnDisk_ + count;
    } else {
        // The record it stopped in is cut off; the whole ones before it
        // are made once they are on disk.
        Stop(AreaFileName());
        const std::uint64_t reached = dat_.FailedWriteEnd() / area::kAreaRecordSize;
        count = reached > recordsOnDisk_ ? std::min(count, reached - recordsOnDisk_) : 0;
        datEnd_ = recordsOnDisk_ + count;
        dat_.Truncate(datEnd_);
        datTail_ = !files_.IOSucceeded() && dat_.FailedWriteEnd() > datEnd_ * area::kAreaRecordSize;
    }
    if (count == 0 || !SyncAreaFile()) return EndAfterFailure();

    // Their entries, over the room (flushed with the next room, or at the end).
    const std::vector<std::uint8_t> entries = EntryBytes(entries_, entries_ + count);
    idx_.Seek(entries_);
    idx_.Write(entries.data(), count);
    idx_.WriteOut();
    if (files_.IOSucceeded()) {
        entries_ += count;
    } else {
        // The whole entries that reached the file name records on disk.
        Stop(AreaIndexName());
        const std::uint64_t reached = idx_.FailedWriteEnd() / kIndexEntrySize;
        if (reached > entries_) entries_ += std::min(count, reached - entries_);
    }
    batch_.clear();
    if (stopped_) EndAfterFailure();
}

// The first `count` records of the batch, after the last one on disk, a
// buffer's worth at a time (a copy of the whole batch would cost more
// than its writing). False when they could not be written.
bool AreaAppender::WriteRecords(std::uint64_t count) {
    constexpr std::uint64_t kPiece = 256;
    dat_.Seek(recordsOnDisk_);
    bool ok = files_.IOSucceeded();
    for (std::uint64_t done = 0; ok && done < count; done += kPiece) {
        dat_.Write(batch_.data() + done * area::kAreaRecordSize, std::min(kPiece, count - done));
        ok = files_.IOSucceeded();
    }
    if (ok) dat_.WriteOut();
    return ok && files_.IOSucceeded();
}

// The entries from position `from` (counted from 0) to `to`: each names
// the record this run appended for it.
std::vector<std::uint8_t> AreaAppender::EntryBytes(std::uint64_t from, std::uint64_t to) const {
    std::vector<std::uint8_t> bytes((to - from) * kIndexEntrySize);
    for (std::uint64_t e = from; e < to; ++e)
        platform::PutLittleWord(bytes.data() + (e - from) * kIndexEntrySize,
                                static_cast<std::uint16_t>(firstRecords_ + (e - firstEntries_) + 1));
    return bytes;
}

// Flushes the records past recordsOnDisk_; after a failed flush they are
// written again and flushed once more. False when they are not on disk.
bool AreaAppender::SyncAreaFile() {
    dat_.Sync();
    if (!files_.IOSucceeded()) {
        Stop(AreaFileName());
        const bool written = WriteRecords(datEnd_ - recordsOnDisk_);
        if (written) dat_.Sync();
        if (!written || !files_.IOSucceeded()) {
            NoteFailure(AreaFileName());
            return false;
        }
    }
    recordsOnDisk_ = datEnd_;
    return true;
}

// Flushes the AreaIndex: the entries past entriesOnDisk_ and the room.
// After a failed flush the entries are written again and flushed once
// more, and the room is given back, as the run ends. False when the
// entries are not on disk.
bool AreaAppender::SyncIndex() {
    idx_.Sync();
    if (files_.IOSucceeded()) {
        entriesOnDisk_ = entries_;
        return true;
    }
    Stop(AreaIndexName());
    indexFlushFailed_ = true;
    GiveBackRoom();
    const std::vector<std::uint8_t> entries = EntryBytes(entriesOnDisk_, entries_);
    idx_.Seek(entriesOnDisk_);
    idx_.Write(entries.data(), entries_ - entriesOnDisk_);
    idx_.Sync();
    if (!files_.IOSucceeded()) {
        NoteFailure(AreaIndexName());
        indexLost_ = true;
        return false;
    }
    entriesOnDisk_ = entries_;
    return true;
}

// Cuts off what stands past the entries written: the room no record
// took, a half entry.
void AreaAppender::GiveBackRoom() {
    if (idxEnd_ == entries_ && !halfEntry_) return;
    idx_.Truncate(entries_);
    if (!files_.IOSucceeded()) return;  // told once the entries are settled
    idxEnd_ = entries_;
    halfEntry_ = false;
}

// After a failure has stopped the run: the entries written are put on
// disk, what no entry names is cut off, and what stays is told.
void AreaAppender::EndAfterFailure() {
    if (ended_) return;
    ended_ = true;
    GiveBackRoom();
    if (!indexLost_) SyncIndex();
    if (entriesOnDisk_ < entries_) {
        // Entries whose fate is not known: cut off, as far as the disk lets.
        const std::uint64_t end = std::max(entries_, idxEnd_);
        idx_.Truncate(entriesOnDisk_);
        idx_.Sync();
        if (files_.IOSucceeded()) {
            entries_ = idxEnd_ = entriesOnDisk_;
            halfEntry_ = false;
        } else {
            Left(WithNumbers(texts::CreationLeftPositions(), entriesOnDisk_ + 1, end));
        }
    } else if (idxEnd_ > entries_) {
        // A disk that refused to cut the room off (a copy-on-write one
        // that is full, say).
        Left(WithNumbers(texts::CreationLeftRoom(), idxEnd_ - entries_));
    } else if (halfEntry_) {
        Left(texts::CreationLeftPartEntry());
    }
    // Records that no entry in the file may name (their entries failed,
    // or their flush did): cut off, once no entry can name them.
    const std::uint64_t named = firstRecords_ + (entries_ - firstEntries_);
    if (datEnd_ > named || datTail_) {
        dat_.Truncate(named);
        dat_.Sync();
        if (files_.IOSucceeded()) {
            datEnd_ = recordsOnDisk_ = named;
            datTail_ = false;
        } else if (datEnd_ > named) {
            Left(WithNumbers(texts::CreationLeftRecords(), named + 1, datEnd_));
        } else {
            Left(texts::CreationLeftPartRecord());
        }
    }
    told_.push_back(firstFailure_);
}

// The first failure stops the run; it is told once the clean-up is done.
// Each is kept with its cause.
void AreaAppender::Stop(const std::string& fileName) {
    NoteFailure(fileName);
    if (!failed_) {
        const std::string message = files::FailureMessage(files::WriteFailureText(), fileName);
        firstFailure_ = {std::string(kErrorPrefix) + message, false, files_.Causes().All().back()};
    }
    stopped_ = failed_ = true;
}

void AreaAppender::NoteFailure(const std::string& fileName) {
    files_.NoteFileFailure(files::FailureMessage(files::WriteFailureText(), fileName));
}

// What a clean-up that failed leaves, with the cause of its failure.
void AreaAppender::Left(const std::string& what) { files_.NoteFileFailure(what); }

}  // namespace af::maint
