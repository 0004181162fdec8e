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

// Appends areas to both files, keeping every entry it writes pointing at a
// whole record, and stops the run at the first write failure or full file.
class AreaAppender {
public:
    AreaAppender(files::FileConventions& files, RecordFile& areaFile, RecordFile& areaIndex, std::uint64_t records,
                 std::uint64_t entries)
        : tk_(files.Tk()), files_(files), dat_(areaFile), idx_(areaIndex), records_(records), recordsOnDisk_(records),
          entries_(entries), firstEntries_(entries) {}

    bool Stopped() const { return stopped_; }
    // Areas made in this run whose entries are in the AreaIndex.
    std::uint64_t AreasIndexed() const { return entries_ - firstEntries_; }
    bool Failed() const { return failed_; }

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
        Commit();
        if (!stopped_) {
            tk_.Beep();
            tk_.MessageBox(notice);
        }
        stopped_ = true;
        return false;
    }

    void Append(const area::AreaRecord& record) {
        dat_.Write(record.Raw().data(), 1);
        if (!files_.IOSucceeded()) return AreaFileFailed();
        ++records_;
        pending_.push_back(static_cast<std::uint16_t>(records_));
        if (pending_.size() == kCreationBatchRecords) Commit();
    }

    // As Commit, for a run that is being ended under it (the terminal has
    // gone): no box is shown, as none could be answered.
    void CommitQuietly() {
        quiet_ = true;
        Commit();
    }

    // Puts the written records on disk, then their entries.
    void Commit() {
        if (pending_.empty() || stopped_) return;
        dat_.Sync();
        if (!files_.IOSucceeded()) return AreaFileFailed();
        recordsOnDisk_ = records_;
        WriteEntries();
    }

private:
    void WriteEntries() {
        std::vector<std::uint8_t> bytes(pending_.size() * kIndexEntrySize);
        for (std::size_t i = 0; i < pending_.size(); ++i)
            platform::PutLittleWord(bytes.data() + i * kIndexEntrySize, pending_[i]);
        idx_.Write(bytes.data(), pending_.size());
        if (!files_.IOSucceeded()) return AreaIndexFailed();
        idx_.Sync();
        if (!files_.IOSucceeded()) return AreaIndexFailed();
        entries_ += pending_.size();
        pending_.clear();
    }

    // A record is cut off where the write stopped; the whole ones before it
    // get their entries.
    void AreaFileFailed() {
        stopped_ = failed_ = true;
        files_.NoteFileFailure(files::FailureMessage(files::WriteFailureText(), AreaFileName()));
        if (!quiet_) tk_.ErrorBox(files::FailureMessage(files::WriteFailureText(), AreaFileName()));
        const std::uint64_t whole =
            std::min(records_, std::max(recordsOnDisk_, dat_.BytesOnDisk() / area::kAreaRecordSize));
        dat_.Truncate(whole);
        files_.IOSucceeded();  // a record left cut short is overwritten by the next run
        pending_.resize(static_cast<std::size_t>(whole - recordsOnDisk_));
        records_ = recordsOnDisk_ = whole;
        if (!pending_.empty()) WriteEntries();
    }

    void AreaIndexFailed() {
        stopped_ = failed_ = true;
        files_.NoteFileFailure(files::FailureMessage(files::WriteFailureText(), AreaIndexName()));
        if (!quiet_) tk_.ErrorBox(files::FailureMessage(files::WriteFailureText(), AreaIndexName()));
        const std::uint64_t reached = idx_.BytesOnDisk() / kIndexEntrySize;
        const std::uint64_t whole = std::min<std::uint64_t>(entries_ + pending_.size(), std::max(entries_, reached));
        idx_.Truncate(whole);
        files_.IOSucceeded();
        entries_ = whole;
        pending_.clear();
    }

    screen::Toolkit& tk_;
    files::FileConventions& files_;
    RecordFile& dat_;
    RecordFile& idx_;
    std::uint64_t records_;        // in the AreaFile, written or buffered
    std::uint64_t recordsOnDisk_;  // of those, known to be on disk
    std::uint64_t entries_;        // in the AreaIndex
    const std::uint64_t firstEntries_;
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

}  // namespace

void CreateAreas(files::FileConventions& files, const CreationRequest& request, area::AreaRecord& globalRecord,
                 screen::Spinner& spinner) {
    screen::Toolkit& tk = files.Tk();
    // The record and entry counts are read below, under the lock.
    files::BoardChange change(files);
    if (!change.Begin() || !EnsureAreaFiles(files)) return;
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
        return closeSource();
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
    if (RefuseAreaFileBeyondLimit(tk, records) || RefuseAreaIndexBeyondLimit(tk, entries))
        return closeAll();

    AreaAppender appender(files, areaFile, areaIndex, records, entries);
    tk.ShowPrompt({});
    tk.ShowStatus(texts::CreationInProgress());
    source.Seek(request.sourceAreaOffset);
    files.Check(files::SeekFailureText(), sourceName);
    std::array<std::uint8_t, kSourceAreaDefSize> def{};
    const auto readFailed = [&] {
        const std::string message = files::FailureMessage(files::ReadFailureText(), sourceName);
        files.NoteFileFailure(message);
        appender.Commit();  // the areas made so far stay in both files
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
            if (!appender.Room()) break;
            FillFromDefinition(def.data(), request.nameSource, globalRecord);
            appender.Append(globalRecord);
            if (appender.Stopped()) break;
        }
    } catch (platform::EndRequested& end) {
        // Asked to end in the middle: the areas made so far get their
        // entries before the files close, and the sysop learns how many
        // there are once the screen is gone.
        appender.CommitQuietly();
        end.report = texts::CreationEndedReport1() + std::to_string(appender.AreasIndexed()) +
                     texts::CreationEndedReport2() + AreaIndexName() + '.';
        throw;
    } catch (...) {
        // The run is ended under the work (the terminal went away): the
        // areas made so far get their entries before the files close.
        appender.CommitQuietly();
        throw;
    }
    appender.Commit();
    tk.ClearActivityCell();
    closeAll();

    if (appender.Stopped() && !appender.Failed()) return;  // the full file was reported
    tk.Beep();
    tk.MessageBox(appender.Failed() ? texts::CreationStopped() : texts::CreationDone());
}

}  // namespace af::maint
