#include "maint/area_files.h"

#include <algorithm>
#include <vector>

#include "area/area_record.h"
#include "files/board_change.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

// Nothing was done, for what the file is.
files::Outcome RefusedFor(std::string_view fileName, std::string_view text) {
    return files::EndedWith(files::Ending::kRefused, FileRefusal(fileName, text));
}

// A file just made goes to disk, and then its name with the directory;
// a failure of either is fatal with the write-failure text.
void FlushNewFile(files::FileConventions& files, board::RecordFile& file) {
    file.Sync();
    files.Check(files::WriteFailureText(), file.Name());
}

void FlushNameOf(files::FileConventions& files, const std::string& name) {
    files.Fs().SyncDirectoryOf(name);
    files.Check(files::WriteFailureText(), name);
}

// What a probe that could not open the file says of it. Of a file that is
// there, the failed open says why (no permission, say): kept, so that the
// sysop learns it beside the box's "cannot be opened".
Presence Unopened(files::FileConventions& files, const std::string& name) {
    if (!files.Fs().Exists(name)) return Presence::kMissing;
    files.NoteFileFailure(files::FailureMessage(files::OpenFailureText(), name));
    return Presence::kUnusable;
}

}  // namespace

Presence Probe(files::FileConventions& files, const std::string& name) {
    return files.FileExists(name) ? Presence::kUsable : Unopened(files, name);
}

Presence ProbeForReading(files::FileConventions& files, const std::string& name) {
    return files.FileReadable(name) ? Presence::kUsable : Unopened(files, name);
}

std::string FileNotice(std::string_view fileName, std::string_view text) {
    std::string notice(fileName);
    notice += ' ';
    notice += text;
    return notice;
}

files::Notice FileRefusal(std::string_view fileName, std::string_view text) {
    return {FileNotice(fileName, text), true};
}

std::string AreaFileName() { return texts::AreaFileName(); }
std::string AreaIndexName() { return texts::AreaIndexName(); }
std::string AreaIndexBackupName() { return texts::AreaIndexBackupName(); }

void BindAreaFile(board::RecordFile& file) { file.Bind(AreaFileName()); }
void BindAreaIndex(board::RecordFile& file) { file.Bind(AreaIndexName()); }

void CreateAreaFile(files::FileConventions& files, board::RecordFile& file) {
    file.Create(area::kAreaRecordSize);
    files.Check(files::CreateFailureText(), file.Name());
}

void OpenAreaFile(files::FileConventions& files, board::RecordFile& file) {
    file.OpenExisting(area::kAreaRecordSize);
    files.Check(files::OpenFailureText(), file.Name());
}

void OpenAreaFileForReading(files::FileConventions& files, board::RecordFile& file) {
    file.OpenForReading(area::kAreaRecordSize);
    files.Check(files::OpenFailureText(), file.Name());
}

void CloseAreaFile(files::FileConventions& files, board::RecordFile& file) {
    file.Close();
    files.Check(files::CloseFailureText(), AreaFileName());
}

void CreateAreaIndex(files::FileConventions& files, board::RecordFile& file) {
    file.Create(kIndexEntrySize);
    files.Check(files::CreateFailureText(), file.Name());
}

void OpenAreaIndex(files::FileConventions& files, board::RecordFile& file) {
    file.OpenExisting(kIndexEntrySize);
    files.Check(files::OpenFailureText(), file.Name());
}

void OpenAreaIndexForReading(files::FileConventions& files, board::RecordFile& file) {
    file.OpenForReading(kIndexEntrySize);
    files.Check(files::OpenFailureText(), file.Name());
}

void CloseAreaIndex(files::FileConventions& files, board::RecordFile& file) {
    file.Close();
    files.Check(files::CloseFailureText(), AreaIndexName());
}

std::uint64_t RecordCount(files::FileConventions& files, board::RecordFile& file) {
    const std::uint64_t count = file.Size();
    files.Check(texts::SizeFailure(), file.Name());
    return count;
}

void ReadInBlocks(files::FileConventions& files, board::RecordFile& file, std::uint8_t* into,
                  std::uint64_t count) {
    const std::uint64_t block = std::max<std::uint64_t>(1, kReadBlockBytes / file.RecordSize());
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t k = std::min(block, count - done);
        file.Read(into + done * file.RecordSize(), k);
        files.Check(files::ReadFailureText(), file.Name());
        done += k;
    }
}

void ReadAreaFields(files::FileConventions& files, board::RecordFile& file, std::uint64_t count,
                    AreaFields& fields) {
    const std::size_t unitsPerRecord = area::kAreaRecordSize / file.RecordSize();
    const std::uint64_t block = kReadBlockBytes / area::kAreaRecordSize;
    std::vector<std::uint8_t> bytes(block * area::kAreaRecordSize);
    fields.Reserve(count);
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t k = std::min(block, count - done);
        file.Read(bytes.data(), k * unitsPerRecord);
        files.Check(files::ReadFailureText(), file.Name());
        fields.AddAll(bytes.data(), k);
        done += k;
    }
}

std::uint64_t CountIndexEntries(files::FileConventions& files) {
    board::RecordFile index(files.Fs());
    BindAreaIndex(index);
    OpenAreaIndex(files, index);
    const std::uint64_t entries = RecordCount(files, index);
    CloseAreaIndex(files, index);
    return entries;
}

std::optional<files::Notice> RefuseAreaFileBeyondLimit(std::uint64_t records) {
    if (records <= kMaxRecords) return std::nullopt;
    return FileRefusal(AreaFileName(), texts::AreaFileBeyondLimit());
}

std::optional<files::Notice> RefuseHalfWrittenIndex(files::FileConventions& files, board::RecordFile& index) {
    const platform::FileStatus status = index.Status();
    files.Check(texts::SizeFailure(), index.Name());
    if (status.size % kIndexEntrySize == 0) return std::nullopt;
    return FileRefusal(AreaIndexName(), texts::IndexHalfWritten());
}

std::optional<files::Notice> RefuseAreaIndexBeyondLimit(std::uint64_t entries) {
    if (entries <= kMaxRecords) return std::nullopt;
    return FileRefusal(AreaIndexName(), texts::AreaIndexBeyondLimit());
}

files::Outcome EnsureAreaFiles(files::FileConventions& files) {
    const std::string areaFile = AreaFileName();
    const std::string areaIndex = AreaIndexName();
    if (Probe(files, areaFile) == Presence::kUsable && Probe(files, areaIndex) == Presence::kUsable) return {};

    // Anything else is looked at again under the board lock: another copy
    // may be making the files this moment, and two must never make them.
    files::BoardChange change(files);
    if (!change.Begin()) return change.Refusal();
    const Presence dat = Probe(files, areaFile);
    if (dat == Presence::kUnusable) return RefusedFor(areaFile, texts::CannotOpenExisting());
    const Presence idx = Probe(files, areaIndex);
    if (idx == Presence::kUnusable) return RefusedFor(areaIndex, texts::CannotOpenExisting());
    if (dat == Presence::kUsable) {
        if (idx == Presence::kUsable) return {};
        // Never give an AreaFile a new, empty index: its numbering would be lost.
        return RefusedFor(areaIndex, texts::IndexMissing());
    }
    // The index comes first, and is on disk with its name before the
    // AreaFile is made: a run stopped or a power cut between the two leaves
    // an index alone, which the next run completes with an empty AreaFile,
    // never an AreaFile without its index, which every later run would refuse.
    board::RecordFile file(files.Fs());
    if (idx == Presence::kMissing) {
        BindAreaIndex(file);
        CreateAreaIndex(files, file);
        FlushNewFile(files, file);
        CloseAreaIndex(files, file);
        FlushNameOf(files, AreaIndexName());
    }
    BindAreaFile(file);
    CreateAreaFile(files, file);
    FlushNewFile(files, file);
    CloseAreaFile(files, file);
    FlushNameOf(files, AreaFileName());
    return {};
}

}  // namespace af::maint
