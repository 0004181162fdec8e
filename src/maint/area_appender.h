// Appends new areas to the AreaFile and the AreaIndex, so that every entry
// it writes names a record on disk and every area it counts is on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "area/area_record.h"
#include "board/record_files.h"
#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::maint {

// A batch's records are gathered in memory; then room for exactly their
// entries is taken at the end of the AreaIndex (zero entries, flushed with
// the entries of the batch before), so that a disk that fills up with
// records still takes the entries of those that stay; then the records are
// written and flushed, and their entries written over the room. An area
// counts as made once the flush that covers its entry has succeeded.
//
// A failed flush loses what was written to that file since its last good
// flush: the kernel reports a writeback error once and drops those pages,
// and the next flush succeeds without them. So after one, that part is
// written again and flushed once more, and counts only when that succeeds.
// Any failure stops the run; each clean-up that then fails is kept, with
// what it left, among the run's failures. The appender shows nothing: what
// it has to say is in Told().
class AreaAppender {
public:
    // `records` and `entries`: what the files hold, their handles placed at
    // their ends.
    AreaAppender(files::FileConventions& files, board::RecordFile& areaFile, board::RecordFile& areaIndex,
                 std::uint64_t records, std::uint64_t entries, std::size_t batchRecords);

    bool Stopped() const { return stopped_; }
    bool Failed() const { return failed_; }
    // Areas made in this run whose entries are on disk.
    std::uint64_t AreasIndexed() const { return entriesOnDisk_ - firstEntries_; }
    // What stopped the run, in the order met: a file full at the most a
    // 16-bit number counts (with a beep), the first failure (with its cause).
    const std::vector<files::Notice>& Told() const { return told_; }

    // False, after the areas gathered are put on disk and a notice says so,
    // when either file holds the most a 16-bit number can count.
    bool Room();
    // Memory for the batches of a run that reads at most `definitions`.
    void Expect(std::uint64_t definitions);
    // Gathers one area; a full batch goes to disk.
    void Append(const area::AreaRecord& record);
    // Puts the areas gathered so far on disk, and the last entries.
    void Finish();

private:
    std::uint64_t Gathered() const { return batch_.size() / area::kAreaRecordSize; }
    void PutBatchOnDisk();
    bool WriteRecords(std::uint64_t count);
    std::vector<std::uint8_t> EntryBytes(std::uint64_t from, std::uint64_t to) const;
    bool SyncAreaFile();
    bool SyncIndex();
    void GiveBackRoom();
    void EndAfterFailure();
    void Stop(const std::string& fileName);
    void NoteFailure(const std::string& fileName);
    void Left(const std::string& what);

    files::FileConventions& files_;
    board::RecordFile& dat_;
    board::RecordFile& idx_;
    const std::size_t batchRecords_;
    const std::uint64_t firstRecords_;
    const std::uint64_t firstEntries_;
    std::uint64_t recordsOnDisk_;  // in the AreaFile, known to be on disk
    std::uint64_t datEnd_;         // in the AreaFile as it stands, whole ones
    std::uint64_t entries_;        // in the AreaIndex, each naming a record on disk
    std::uint64_t entriesOnDisk_;  // of those, known to be on disk
    std::uint64_t idxEnd_;         // entries and room in the AreaIndex as it stands
    bool halfEntry_ = false;       // the AreaIndex may end in part of an entry
    bool datTail_ = false;         // the AreaFile ends in part of a record
    std::vector<std::uint8_t> batch_;  // the records gathered, not yet on disk
    files::Notice firstFailure_;       // told once the clean-up is done
    std::vector<files::Notice> told_;
    bool stopped_ = false;
    bool failed_ = false;
    bool ended_ = false;
    bool indexFlushFailed_ = false;  // a flush of the AreaIndex failed
    bool indexLost_ = false;         // and so did the second one
};

}  // namespace af::maint
