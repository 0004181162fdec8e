#include "maint/create_areas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "area/notice_boxes.h"
#include "board/record_files.h"
#include "files/board_change.h"
#include "files/source_layout.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

using board::RecordFile;

// True when the file still has the version and the layout that put its
// definitions at `areaOffset` when the program started. A file now too short
// for its header has changed; a header that cannot be read is a failure.
bool SourceUnchanged(files::FileConventions& files, RecordFile& source, const std::string& fileName,
                     std::uint32_t areaOffset) {
    using files::source_layout::kBlockArea;
    source.Seek(kBlockArea - 1);
    files.Check(files::SeekFailureText(), fileName);
    const bool tooShort = source.AtEnd();
    // A size that cannot be learnt leaves the header unread: a read failure.
    files.Check(files::ReadFailureText(), fileName);
    if (tooShort) return false;
    files::SourceReader reader(files, source, fileName);
    const std::optional<files::SourceHeader> header = files::ReadSourceHeader(reader);
    return header && kBlockArea + header->DefinitionsBehindHeader() == areaOffset;
}

// The text with each '#' replaced by the next of the numbers.
std::string WithNumbers(std::string_view text, std::uint64_t first, std::uint64_t second = 0) {
    std::string out;
    int used = 0;
    for (const char c : text) {
        if (c == '#' && used < 2) out += std::to_string(used++ == 0 ? first : second);
        else out += c;
    }
    return out;
}

// Appends areas to both files in batches, so that every entry it writes
// names a record on disk, and every area it counts is on disk. A batch's
// records are gathered in memory; then room for exactly their entries is
// taken at the end of the AreaIndex (zero entries, flushed with the entries
// of the batch before), so that a disk that fills up with records still
// takes the entries of those that stay; then the records are written and
// flushed, and their entries written over the room. An area counts as made
// once the flush that covers its entry has succeeded.
//
// A failed flush loses what was written to that file since its last good
// flush: the kernel reports a writeback error once and drops those pages,
// and the next flush succeeds without them. So after one, that part is
// written again and flushed once more, and counts only when that succeeds.
// Any failure stops the run; each clean-up that then fails is told, with
// what it left, among the run's failures.
class AreaAppender {
public:
    AreaAppender(files::FileConventions& files, RecordFile& areaFile, RecordFile& areaIndex, std::uint64_t records,
                 std::uint64_t entries, std::size_t batchRecords)
        : tk_(files.Tk()), files_(files), dat_(areaFile), idx_(areaIndex), batchRecords_(batchRecords),
          firstRecords_(records), firstEntries_(entries), recordsOnDisk_(records), datEnd_(records),
          entries_(entries), entriesOnDisk_(entries), idxEnd_(entries) {}

    bool Stopped() const { return stopped_; }
    bool Failed() const { return failed_; }
    // Areas made in this run whose entries are on disk.
    std::uint64_t AreasIndexed() const { return entriesOnDisk_ - firstEntries_; }

    // False, after a box that says so, when either file holds the most a
    // 16-bit number can count.
    bool Room() {
        if (stopped_) return false;
        std::string notice;
        if (recordsOnDisk_ + Gathered() >= kMaxRecords)
            notice = FileNotice(AreaFileName(), texts::AreaFileFull());
        else if (entries_ + Gathered() >= kMaxRecords)
            notice = FileNotice(AreaIndexName(), texts::AreaIndexFull());
        if (notice.empty()) return true;
        Finish();
        if (!stopped_) {
            tk_.Beep();
            tk_.MessageBox(notice);
        }
        stopped_ = true;
        return false;
    }

    // Memory for the batches of a run that reads at most `definitions`.
    void Expect(std::uint64_t definitions) {
        batch_.reserve(std::min<std::uint64_t>(batchRecords_, definitions) * area::kAreaRecordSize);
    }

    // Gathers one area; a full batch goes to disk.
    void Append(const area::AreaRecord& record) {
        if (stopped_) return;
        batch_.insert(batch_.end(), record.Raw().begin(), record.Raw().end());
        if (Gathered() == batchRecords_) PutBatchOnDisk();
    }

    // Puts the areas gathered so far on disk, and the last entries.
    void Finish() {
        if (stopped_) return;
        if (Gathered() > 0) PutBatchOnDisk();
        if (stopped_) return;
        if (entriesOnDisk_ < entries_) SyncIndex();
        if (stopped_) EndAfterFailure();
    }

    // As Finish, for a run that is being ended under it (the terminal has
    // gone): no box is shown, as none could be answered.
    void FinishQuietly() {
        quiet_ = true;
        Finish();
    }

private:
    std::uint64_t Gathered() const { return batch_.size() / area::kAreaRecordSize; }

    void PutBatchOnDisk() {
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
    bool WriteRecords(std::uint64_t count) {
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
    std::vector<std::uint8_t> EntryBytes(std::uint64_t from, std::uint64_t to) const {
        std::vector<std::uint8_t> bytes((to - from) * kIndexEntrySize);
        for (std::uint64_t e = from; e < to; ++e)
            platform::PutLittleWord(bytes.data() + (e - from) * kIndexEntrySize,
                                    static_cast<std::uint16_t>(firstRecords_ + (e - firstEntries_) + 1));
        return bytes;
    }

    // Flushes the records past recordsOnDisk_; after a failed flush they are
    // written again and flushed once more. False when they are not on disk.
    bool SyncAreaFile() {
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
    bool SyncIndex() {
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
    void GiveBackRoom() {
        if (idxEnd_ == entries_ && !halfEntry_) return;
        idx_.Truncate(entries_);
        if (!files_.IOSucceeded()) return;  // told once the entries are settled
        idxEnd_ = entries_;
        halfEntry_ = false;
    }

    // After a failure has stopped the run: the entries written are put on
    // disk, what no entry names is cut off, and what stays is told.
    void EndAfterFailure() {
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
        if (!quiet_) tk_.ErrorBox(firstFailure_);
    }

    // The first failure stops the run; its box comes once the clean-up is
    // done. Each is kept with its cause.
    void Stop(const std::string& fileName) {
        if (!failed_) firstFailure_ = files::FailureMessage(files::WriteFailureText(), fileName);
        stopped_ = failed_ = true;
        NoteFailure(fileName);
    }

    void NoteFailure(const std::string& fileName) {
        files_.NoteFileFailure(files::FailureMessage(files::WriteFailureText(), fileName));
    }

    // What a clean-up that failed leaves, with the cause of its failure.
    void Left(const std::string& what) { files_.NoteFileFailure(what); }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    RecordFile& dat_;
    RecordFile& idx_;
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
    std::string firstFailure_;
    bool stopped_ = false;
    bool failed_ = false;
    bool ended_ = false;
    bool indexFlushFailed_ = false;  // a flush of the AreaIndex failed
    bool indexLost_ = false;         // and so did the second one
    bool quiet_ = false;
};

bool TakesDefinition(const std::uint8_t* def, std::uint8_t selectedGroup) {
    return files::DefinitionKind(def) == files::source_layout::kAreaKind &&
           files::DefinitionGroup(def) == selectedGroup - 1;
}

void FillFromDefinition(const std::uint8_t* def, std::uint8_t nameSource, area::AreaRecord& record) {
    record.SetName(files::DefinitionName(def, nameSource == 1).substr(0, area::kNameCapacity));
    record.SetJAMbase(files::DefinitionPath(def));
}

// The area the definition would make, the GlobalRecord left as it is.
area::AreaRecord Filled(const area::AreaRecord& globalRecord, const std::uint8_t* def, std::uint8_t nameSource) {
    area::AreaRecord area = globalRecord;
    FillFromDefinition(def, nameSource, area);
    return area;
}

}  // namespace

CreationOutcome CreateAreas(files::FileConventions& files, const CreationRequest& request,
                            area::AreaRecord& globalRecord, screen::Spinner& spinner) {
    screen::Toolkit& tk = files.Tk();
    // The record and entry counts are read below, under the lock.
    files::BoardChange change(files);
    if (!change.Begin()) {
        area::ShowNotices(files.Tk(), change.Refusal());
        return {};
    }
    if (!EnsureAreaFiles(files)) return {};
    const std::string& sourceName = request.sourceFileName;

    RecordFile source(files.Fs(), request.sourceConfigPath);
    source.OpenForReading(1);
    files.Check(files::OpenFailureText(), sourceName);
    source.LockRecords(0, 1);
    auto closeSource = [&] {
        source.UnlockRecords(0, 1);
        source.Close();
        files.Check(files::CloseFailureText(), sourceName);
    };
    if (!SourceUnchanged(files, source, sourceName, request.sourceAreaOffset)) {
        tk.Beep();
        tk.MessageBox(FileNotice(sourceName, texts::SourceChanged()));
        closeSource();
        return {};
    }

    RecordFile areaFile(files.Fs());
    BindAreaFile(areaFile);
    OpenAreaFile(files, areaFile);
    const std::uint64_t records = RecordCount(files, areaFile);
    areaFile.Seek(records);
    files.Check(files::SeekFailureText(), AreaFileName());

    RecordFile areaIndex(files.Fs());
    BindAreaIndex(areaIndex);
    OpenAreaIndex(files, areaIndex);
    const std::uint64_t entries = RecordCount(files, areaIndex);
    areaIndex.Seek(entries);
    files.Check(files::SeekFailureText(), AreaIndexName());

    auto closeAll = [&] {
        closeSource();
        CloseAreaFile(files, areaFile);
        CloseAreaIndex(files, areaIndex);
    };
    if (RefuseAreaFileBeyondLimit(tk, records) || RefuseAreaIndexBeyondLimit(tk, entries) ||
        RefuseHalfWrittenIndex(files, areaIndex)) {
        closeAll();
        return {};
    }

    AreaAppender appender(files, areaFile, areaIndex, records, entries, std::max<std::size_t>(request.batchRecords, 1));
    tk.ShowPrompt({});
    tk.ShowStatus(texts::CreationInProgress());
    source.Seek(request.sourceAreaOffset);
    files.Check(files::SeekFailureText(), sourceName);
    std::array<std::uint8_t, files::source_layout::kAreaDefSize> def{};
    const std::uint64_t sourceSize = source.Size();
    files.IOSucceeded();  // a size that cannot be learnt only leaves the memory to grow
    appender.Expect((sourceSize - std::min<std::uint64_t>(sourceSize, request.sourceAreaOffset)) / files::source_layout::kAreaDefSize);
    const auto tell = [&] {
        if (request.made) *request.made = appender.AreasIndexed();
    };
    const auto readFailed = [&] {
        const std::string message = files::FailureMessage(files::ReadFailureText(), sourceName);
        files.NoteFileFailure(message);
        appender.Finish();  // the areas made so far stay in both files
        tell();
        files.FatalError(message);
    };
    try {
        for (;;) {
            const bool atEnd = source.AtEnd();
            if (!files.IOSucceeded()) readFailed();
            if (atEnd) break;
            spinner.Step(tk);
            source.Read(def.data(), def.size());
            if (!files.IOSucceeded()) readFailed();
            if (!TakesDefinition(def.data(), request.selectedGroup)) continue;
            if (request.admit && !request.admit(Filled(globalRecord, def.data(), request.nameSource))) continue;
            if (!appender.Room()) break;
            FillFromDefinition(def.data(), request.nameSource, globalRecord);
            appender.Append(globalRecord);
            if (appender.Stopped()) break;
        }
    } catch (platform::EndRequested& end) {
        // Asked to end in the middle: the areas made so far get their
        // entries before the files close, and the sysop learns how many
        // there are once the screen is gone.
        appender.FinishQuietly();
        tell();
        end.report = texts::CreationEndedReport1() + std::to_string(appender.AreasIndexed()) +
                     texts::CreationEndedReport2() + AreaIndexName() + '.';
        throw;
    } catch (...) {
        // The run is ended under the work (the terminal went away): the
        // areas made so far get their entries before the files close.
        appender.FinishQuietly();
        tell();
        throw;
    }
    appender.Finish();
    tell();
    tk.ClearActivityCell();

    // The last box says how many areas were made, after whatever stopped
    // the run (a full file was told with a beep of its own). After a failure
    // it comes before the files close: a disk that fails every operation
    // also fails the closes, fatally, and the count is still seen.
    const CreationOutcome outcome{appender.AreasIndexed(), !appender.Stopped()};
    const auto tellCount = [&] {
        if (!request.countBox) return;
        if (!appender.Stopped() || appender.Failed()) tk.Beep();
        std::string done = appender.Stopped() ? texts::CreationStopped() : texts::CreationDone();
        done += ' ' + std::to_string(appender.AreasIndexed()) + '.';
        tk.MessageBox(done);
    };
    if (appender.Failed()) tellCount();
    closeAll();
    if (!appender.Failed()) tellCount();
    return outcome;
}

}  // namespace af::maint
