#include "maint/create_areas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "files/board_change.h"
#include "files/source_header.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"
#include "platform/record_files.h"
#include "screen/text_helpers.h"

namespace af::maint {
namespace {

using platform::LittleWord;
using platform::RecordFile;

constexpr std::uint8_t kAreaKind = 3;

// The fields of an area definition that creation reads.
namespace def_offset {
constexpr std::size_t kFirstName = 0;  // 52 bytes
constexpr std::size_t kGroupWord = 60;
constexpr std::size_t kKindWord = 62;
constexpr std::size_t kPath = 82;  // 56 bytes
constexpr std::size_t kSecondName = 138;  // 52 bytes
}  // namespace def_offset
constexpr std::size_t kDefPathSize = 56;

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

// Appends areas to both files in batches, so that every entry it writes
// names a record on disk, and stops the run at the first failure or full
// file. Before a batch's records are written, room for their entries is
// taken at the end of the AreaIndex (zero entries, flushed): a disk that
// fills up with records still takes the entries of those that stay. The
// entries are written over that room once the records have been flushed.
class AreaAppender {
public:
    AreaAppender(files::FileConventions& files, RecordFile& areaFile, RecordFile& areaIndex, std::uint64_t records,
                 std::uint64_t entries, std::size_t batchRecords)
        : tk_(files.Tk()), files_(files), dat_(areaFile), idx_(areaIndex), batchRecords_(batchRecords),
          records_(records), recordsOnDisk_(records), entries_(entries), firstEntries_(entries) {}

    bool Stopped() const { return stopped_; }
    bool Failed() const { return failed_; }
    // Areas made in this run whose entries are in the AreaIndex.
    std::uint64_t AreasIndexed() const { return entries_ - firstEntries_; }

    // False, after a box that says so, when either file holds the most a
    // 16-bit number can count.
    bool Room() {
        if (stopped_) return false;
        std::string notice;
        if (records_ >= kMaxRecords)
            notice = FileNotice(AreaFileName(), texts::AreaFileFull());
        else if (entries_ + pending_.size() >= kMaxRecords)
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

    // Appends one area; at most `stillToCome` more may follow it.
    void Append(const area::AreaRecord& record, std::uint64_t stillToCome) {
        if (stopped_) return;
        if (pending_.size() == reserved_) {
            if (!pending_.empty() && !PutBatchOnDisk()) return;
            if (!Reserve(BatchAfter(stillToCome))) return;
        }
        dat_.Write(record.Raw().data(), 1);
        if (!files_.IOSucceeded()) return AreaFileWriteFailed();
        ++records_;
        pending_.push_back(static_cast<std::uint16_t>(records_));
    }

    // Puts the records written so far on disk, then their entries, and
    // gives back the room they did not take.
    void Finish() {
        if (stopped_ || (pending_.empty() && reserved_ == 0)) return;
        if (!pending_.empty() && !PutBatchOnDisk()) return;
        GiveBackRoom();
    }

    // As Finish, for a run that is being ended under it (the terminal has
    // gone): no box is shown, as none could be answered.
    void FinishQuietly() {
        quiet_ = true;
        Finish();
    }

private:
    // Entries the next batch takes room for: never more than the areas that
    // may still come, nor more than either file can count.
    std::uint64_t BatchAfter(std::uint64_t stillToCome) const {
        return std::min({static_cast<std::uint64_t>(batchRecords_), stillToCome + 1, kMaxRecords - records_,
                         kMaxRecords - entries_});
    }

    // Zero entries past the last one, flushed to disk together with the
    // entries written before them. A disk that takes only some of them
    // makes the batch smaller.
    bool Reserve(std::uint64_t count) {
        const std::vector<std::uint8_t> zeros(count * kIndexEntrySize, 0);
        idx_.Seek(entries_);
        idx_.Write(zeros.data(), count);
        idx_.WriteOut();
        if (!files_.IOSucceeded()) {
            const std::uint64_t reached = idx_.FailedWriteEnd() / kIndexEntrySize;
            count = reached > entries_ ? std::min(count, reached - entries_) : 0;
            if (count == 0) return AreaIndexFailed();
            idx_.Truncate(entries_ + count);  // a half entry
            if (!files_.IOSucceeded()) return AreaIndexFailed();
        }
        idx_.Sync();
        if (!files_.IOSucceeded()) return AreaIndexFailed();
        reserved_ = count;
        return true;
    }

    // The batch's records to disk, then their entries into the room taken
    // for them (flushed with the next room, or when the room is given back).
    bool PutBatchOnDisk() {
        dat_.WriteOut();
        if (!files_.IOSucceeded()) return AreaFileWriteFailed(), false;
        dat_.Sync();
        if (!files_.IOSucceeded()) return AreaFileFlushFailed(), false;
        recordsOnDisk_ = records_;
        return WriteEntries();
    }

    bool WriteEntries() {
        std::vector<std::uint8_t> bytes(pending_.size() * kIndexEntrySize);
        for (std::size_t i = 0; i < pending_.size(); ++i)
            platform::PutLittleWord(bytes.data() + i * kIndexEntrySize, pending_[i]);
        idx_.Seek(entries_);
        idx_.Write(bytes.data(), pending_.size());
        idx_.WriteOut();
        if (!files_.IOSucceeded()) {
            // The whole entries that reached the file name records on disk.
            const std::uint64_t reached = idx_.FailedWriteEnd() / kIndexEntrySize;
            if (reached > entries_) entries_ += std::min<std::uint64_t>(pending_.size(), reached - entries_);
            return AreaIndexFailed();
        }
        entries_ += pending_.size();
        reserved_ -= pending_.size();
        pending_.clear();
        return true;
    }

    // Cuts off the room no record took and flushes the entries.
    void GiveBackRoom() {
        if (reserved_ > 0) {
            idx_.Truncate(entries_);
            if (!files_.IOSucceeded()) return static_cast<void>(AreaIndexFailed());
            reserved_ = 0;
        }
        idx_.Sync();
        if (!files_.IOSucceeded()) static_cast<void>(AreaIndexFailed());
    }

    void Stop(const std::string& fileName) {
        stopped_ = failed_ = true;
        const std::string message = files::FailureMessage(files::WriteFailureText(), fileName);
        files_.NoteFileFailure(message);
        if (!quiet_) tk_.ErrorBox(message);
    }

    // A record write failed: the record it stopped in is cut off, and the
    // whole ones before it get their entries once they are flushed.
    void AreaFileWriteFailed() {
        Stop(AreaFileName());
        const std::uint64_t whole =
            std::min(records_, std::max(recordsOnDisk_, dat_.FailedWriteEnd() / area::kAreaRecordSize));
        dat_.Truncate(whole);
        files_.IOSucceeded();  // a record left cut short is overwritten by the next run
        records_ = whole;
        pending_.resize(static_cast<std::size_t>(whole - recordsOnDisk_));
        if (!pending_.empty()) {
            dat_.Sync();
            if (!files_.IOSucceeded()) return AreaFileFlushFailed();
            recordsOnDisk_ = whole;
            if (!WriteEntries()) return;
        }
        GiveBackRoom();
    }

    // A flush of the records failed: which of them are on disk is not
    // known (a later flush may report success for what this one lost), so
    // none gets an entry, and they are cut off.
    void AreaFileFlushFailed() {
        if (!failed_) Stop(AreaFileName());
        dat_.Truncate(recordsOnDisk_);
        files_.IOSucceeded();  // records past the last entry are overwritten by the next run
        records_ = recordsOnDisk_;
        pending_.clear();
        GiveBackRoom();
    }

    // The index could not take its entries or its room: whatever is past
    // the entries known to be whole is cut off, as far as the disk lets.
    bool AreaIndexFailed() {
        Stop(AreaIndexName());
        idx_.Truncate(entries_);
        files_.IOSucceeded();
        idx_.Sync();
        files_.IOSucceeded();
        reserved_ = 0;
        pending_.clear();
        return false;
    }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    RecordFile& dat_;
    RecordFile& idx_;
    const std::size_t batchRecords_;
    std::uint64_t records_;        // in the AreaFile, written or buffered
    std::uint64_t recordsOnDisk_;  // of those, known to be on disk
    std::uint64_t entries_;        // in the AreaIndex, not counting the room
    const std::uint64_t firstEntries_;
    std::uint64_t reserved_ = 0;          // zero entries past entries_, room for the batch
    std::vector<std::uint16_t> pending_;  // entries of the records past recordsOnDisk_
    bool stopped_ = false;
    bool failed_ = false;
    bool quiet_ = false;
};

bool TakesDefinition(const std::uint8_t* def, std::uint8_t selectedGroup) {
    const std::uint16_t kind = screen::BitField(1, 4, LittleWord(def + def_offset::kKindWord));
    const std::uint16_t group = screen::BitField(9, 8, LittleWord(def + def_offset::kGroupWord));
    return kind == kAreaKind && group == selectedGroup - 1;
}

// The part of the text before its first NUL; the whole text when it has none.
std::string_view BeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

void FillFromDefinition(const std::uint8_t* def, std::uint8_t nameSource, area::AreaRecord& record) {
    const auto* text = reinterpret_cast<const char*>(def);
    const std::size_t nameAt = nameSource == 1 ? def_offset::kSecondName : def_offset::kFirstName;
    record.SetName(BeforeNul(std::string_view(text + nameAt, area::kNameCapacity)));
    record.SetJAMbase(BeforeNul(std::string_view(text + def_offset::kPath, kDefPathSize)));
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
    if (!change.Begin() || !EnsureAreaFiles(files)) return {};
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
    if (RefuseAreaFileBeyondLimit(tk, records) || RefuseAreaIndexBeyondLimit(tk, entries)) {
        closeAll();
        return {};
    }

    AreaAppender appender(files, areaFile, areaIndex, records, entries, std::max<std::size_t>(request.batchRecords, 1));
    tk.ShowPrompt({});
    tk.ShowStatus(texts::CreationInProgress());
    source.Seek(request.sourceAreaOffset);
    files.Check(files::SeekFailureText(), sourceName);
    std::array<std::uint8_t, kSourceAreaDefSize> def{};
    const auto readFailed = [&] {
        const std::string message = files::FailureMessage(files::ReadFailureText(), sourceName);
        files.NoteFileFailure(message);
        appender.Finish();  // the areas made so far stay in both files
        files.FatalError(message);
    };
    // Bounds the room taken in the index for what may still come.
    const std::uint64_t sourceSize = source.Size();
    if (!files.IOSucceeded()) readFailed();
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
            const std::uint64_t read = source.Position();
            appender.Append(globalRecord, read < sourceSize ? (sourceSize - read) / kSourceAreaDefSize : 0);
            if (appender.Stopped()) break;
        }
    } catch (platform::EndRequested& end) {
        // Asked to end in the middle: the areas made so far get their
        // entries before the files close, and the sysop learns how many
        // there are once the screen is gone.
        appender.FinishQuietly();
        end.report = texts::CreationEndedReport1() + std::to_string(appender.AreasIndexed()) +
                     texts::CreationEndedReport2() + AreaIndexName() + '.';
        throw;
    } catch (...) {
        // The run is ended under the work (the terminal went away): the
        // areas made so far get their entries before the files close.
        appender.FinishQuietly();
        throw;
    }
    appender.Finish();
    tk.ClearActivityCell();
    closeAll();

    // The last box says how many areas were made, after whatever stopped
    // the run (a full file was told with a beep of its own).
    const CreationOutcome outcome{appender.AreasIndexed(), !appender.Stopped()};
    if (!appender.Stopped() || appender.Failed()) tk.Beep();
    std::string done = appender.Stopped() ? texts::CreationStopped() : texts::CreationDone();
    done += ' ' + std::to_string(appender.AreasIndexed()) + '.';
    tk.MessageBox(done);
    return outcome;
}

}  // namespace af::maint
