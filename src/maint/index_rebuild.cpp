#include "maint/index_rebuild.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "area/area_record.h"
#include "board/file_replacement.h"
#include "files/board_change.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Names tried for a second name of an index before giving up: another
// taken name each time means someone is planting them.
constexpr int kMostNameTries = 64;
// The record numbers an undo's refusal lists before "and M more".
constexpr std::size_t kMostNumbersShown = 10;
// An index longer than this is refused before its bytes are wanted.
constexpr std::uint64_t kMostIndexBytes = kMaxRecords * kIndexEntrySize + 1;

std::string RenameMessage(std::string_view from, std::string_view to) {
    std::string message = texts::RenameFailure1();
    message += ' ';
    message += from;
    message += ' ';
    message += texts::RenameFailure2();
    message += ' ';
    message += to;
    return message;
}

// Nothing was done, for what the file is.
files::Outcome Refuse(const std::string& name, std::string_view text) {
    return files::EndedWith(files::Ending::kRefused, FileRefusal(name, text));
}

bool SameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.device == b.device && a.inode == b.inode;
}

// A file as it stands, read under its name (links followed): its status
// and, up to the longest index, every byte.
struct WholeFile {
    platform::FileStatus status;
    Bytes bytes;
};

// Every failure is fatal, and names the file. Opened for writing too, as
// what is read is about to be replaced: a file the user may not write is
// refused here, before anything changes.
WholeFile ReadWhole(files::FileConventions& files, const std::string& name) {
    board::RecordFile file(files.Fs(), name);
    file.OpenExisting(1);
    files.Check(files::OpenFailureText(), name);
    WholeFile whole;
    whole.status = file.Status();
    files.Check(texts::SizeFailure(), name);
    whole.bytes.resize(std::min(whole.status.size, kMostIndexBytes));
    if (!whole.bytes.empty()) file.Read(whole.bytes.data(), whole.bytes.size());
    files.Check(files::ReadFailureText(), name);
    file.Close();
    files.Check(files::CloseFailureText(), name);
    return whole;
}

CountedIndex Identify(const platform::FileStatus& status, Bytes bytes) {
    return {status.size / kIndexEntrySize, status.device, status.inode, status.size, std::move(bytes)};
}

// Under the board lock: the AreaIndex as it stands, into `now`. Done when it
// is still the one the caller counted, and was not left half-written;
// otherwise the outcome says why.
files::Outcome StillTheIndex(files::FileConventions& files, const CountedIndex& counted, WholeFile& now) {
    now = ReadWhole(files, AreaIndexName());
    if (Identify(now.status, now.bytes) != counted) return Refuse(AreaIndexName(), texts::IndexChanged());
    if (now.bytes.size() % kIndexEntrySize != 0) return Refuse(AreaIndexName(), texts::IndexHalfWritten());
    return {};
}

// Writes `bytes` over the open file (records of one byte) that now holds
// `oldSize` bytes, keeping its size odd from before the first byte changes
// until the last is on disk: whatever stops it in between (a kill, a
// failure, a power cut) leaves an odd size, the mark of a half-written
// index. Size and data may reach the disk apart, so the odd size is flushed
// before any byte changes, and the final size set only once every byte is
// flushed. `expect` turns a failure into a fatal error.
template <class Expect>
void WriteMarked(board::RecordFile& file, const Bytes& bytes, std::uint64_t oldSize, Expect expect) {
    file.Truncate(std::max<std::uint64_t>(oldSize, bytes.size()) | 1);
    expect();
    file.Sync();
    expect();
    file.Seek(0);
    expect();
    if (!bytes.empty()) file.Write(bytes.data(), bytes.size());
    expect();
    file.Sync();
    expect();
    file.Truncate(bytes.size());
    expect();
    file.Sync();
    expect();
}

// Second names made for a change, erased again when it fails; those that
// hold the only copy of an index are let go of first, and stay. One that
// cannot be erased is told of with the failure.
class SecondNames {
public:
    explicit SecondNames(files::FileConventions& files) : files_(files), services_(files.Fs()) {}

    // A new name for `from` in `directory` (a hard link, or a flushed copy
    // where there can be none); "" when it cannot be made.
    std::string Make(const std::string& from, const std::string& directory, const std::string& stem) {
        for (int tries = 0; tries < kMostNameTries; ++tries) {
            const std::string name = board::PathIn(directory, services_.UniqueName(stem));
            services_.LinkOrCopy(from, name);
            if (services_.IOSucceeded()) {
                made_.push_back(name);
                return name;
            }
            if (services_.LastError() != EEXIST) break;
        }
        return {};
    }
    // `name` is no longer to be erased (renamed, or the only copy of something).
    void Keep(const std::string& name) { std::erase(made_, name); }
    void EraseAll() {
        services_.IOSucceeded();
        for (const std::string& name : made_) {
            services_.Erase(name);
            if (!services_.IOSucceeded()) files_.NoteFileFailure(files::FailureMessage(texts::EraseFailure(), name));
        }
        made_.clear();
    }

private:
    files::FileConventions& files_;
    board::FileServices& services_;
    std::vector<std::string> made_;
};

// Gives the file `name` the mode, owner and group of `model` where it is a
// copy of `original` (on another file system) rather than a second name of
// it; false when that fails.
bool ModeOfCopy(board::FileServices& services, const std::string& name, const platform::FileStatus& original,
                const platform::FileStatus& model) {
    platform::FileStatus status;
    if (services.System().StatusOf(name, true, status) == 0 && SameFile(status, original)) return true;
    // Each step only after the one before succeeded, so that the failure
    // kept for the caller is the first one, not that of a step on a file
    // that never opened.
    board::RecordFile file(services, name);
    file.OpenForReading(1);
    if (!services.IOSucceeded()) return false;
    file.TakeOwnerAndMode(model);
    bool ok = services.IOSucceeded();
    if (ok) {
        file.Sync();
        ok = services.IOSucceeded();
    }
    file.Close();
    return services.IOSucceeded() && ok;
}

// The name as it stands on disk whatever its case; a clash of two names is
// fatal here, before anything is made.
std::string LocateOrFail(files::FileConventions& files, const std::string& name) {
    std::string onDisk;
    if (files.Fs().Locate(name, onDisk) != 0) files.FatalError(files::FailureMessage(files::OpenFailureText(), name));
    return onDisk;
}

// One rebuild: the index as it stands gets the backup's name beside it, and
// the new one is written under a name of its own until it is complete.
// Where AREAS.IDX is a symbolic link, the file it leads to is the index:
// backed up, and replaced beside itself.
class Rebuild {
public:
    explicit Rebuild(files::FileConventions& files)
        : files_(files),
          fs_(files.Fs()),
          index_(AreaIndexName()),
          newName_(texts::AreaIndexNewName()),
          replacement_(fs_, index_),
          new_(fs_),
          seconds_(files) {}

    // Keeps `now` (the index read under the lock) as AREAS.BAK and puts
    // `next` in its place; `counted` becomes the new index. Refused where
    // the two must be written in place and are one file. Without `now`
    // (no index there), `next` becomes the index and AREAS.BAK stays.
    files::Outcome Replace(const WholeFile* now, const Bytes& next, CountedIndex& counted) {
        try {
            return Run(now, next, counted);
        } catch (const files::FatalExit&) {
            CleanUp();
            throw;
        }
    }

private:
    files::Outcome Run(const WholeFile* now, const Bytes& next, CountedIndex& counted) {
        const std::string backup = LocateOrFail(files_, AreaIndexBackupName());
        platform::FileStatus backupStatus;
        // A rebuild stopped between its two names leaves the backup a second
        // name of the index: the backup is made already.
        const bool oneFile =
            now && fs_.System().StatusOf(backup, true, backupStatus) == 0 && SameFile(backupStatus, now->status);
        // The file of the new index comes first: where the directory takes
        // no new file, the index is written where it stands.
        replacement_.Begin(new_, 1, newName_);
        Expect(files::CreateFailureText(), index_);
        // In place only where there is an index to write over.
        if (replacement_.InPlace() && now) {
            if (oneFile) {
                CleanUp();
                return Refuse(backup, texts::IndexIsBackup());
            }
            BackUpInPlace(backup, now->bytes);
            WriteMarked(new_, next, now->bytes.size(), [this] { Expect(files::WriteFailureText(), index_); });
        } else {
            if (now && !oneFile) BackUpUnderTheName(backup, now->status);
            if (!next.empty()) new_.Write(next.data(), next.size());
            Expect(files::WriteFailureText(), index_);
            new_.Sync();
            Expect(files::WriteFailureText(), index_);
        }
        const platform::FileStatus written = new_.Status();
        Expect(texts::SizeFailure(), index_);
        new_.Close();
        Expect(files::CloseFailureText(), index_);
        replacement_.PutInPlace(new_);
        if (!files_.IOSucceeded()) Fail(RenameMessage(newName_, index_));
        replacement_.FlushPlace();
        Expect(files::WriteFailureText(), index_);
        counted = Identify(written, next);
        return {};
    }

    // The index as it stands gets the backup's name, in one rename of a
    // second name of it over the older backup, which stays until then. An
    // older backup that is there but cannot be opened stays as it is, and
    // the index cannot take its name. Where the index is on another file
    // system than its backup, the second name is a flushed copy.
    void BackUpUnderTheName(const std::string& backup, const platform::FileStatus& index) {
        if (fs_.Exists(backup) && !files_.FileExists(backup)) Fail(RenameMessage(index_, backup));
        const std::string second = seconds_.Make(replacement_.Target(), platform::DirectoryOf(backup), newName_);
        if (second.empty() || !ModeOfCopy(fs_, second, index, index)) Fail(RenameMessage(index_, backup));
        fs_.Replace(second, backup);
        if (!files_.IOSucceeded()) Fail(RenameMessage(index_, backup));
        seconds_.Keep(second);
        // The backup's name is on disk before the index it holds is replaced.
        fs_.SyncDirectoryOf(backup);
        Expect(files::WriteFailureText(), backup);
    }

    // Where no name can be made or changed: the index's bytes go into the
    // old backup file itself, before the index is touched. Without a backup
    // file to write there can be none.
    void BackUpInPlace(const std::string& backup, const Bytes& bytes) {
        const auto check = [&] {
            if (!files_.IOSucceeded()) Fail(RenameMessage(index_, backup));
        };
        // Without a backup file there, the directory's refusal of a new
        // name is why the index cannot take the backup's.
        if (!fs_.Exists(backup)) {
            replacement_.NoteNameRefused(backup);
            Fail(RenameMessage(index_, backup));
        }
        board::RecordFile to(fs_, backup);
        to.OpenExisting(1);
        check();
        const std::uint64_t oldSize = to.Status().size;
        check();
        WriteMarked(to, bytes, oldSize, check);
        to.Close();
        check();
    }

    void Expect(std::string_view failureText, std::string_view fileName) {
        if (!files_.IOSucceeded()) Fail(files::FailureMessage(failureText, fileName));
    }

    // The unfinished new index goes; AREAS.IDX is still the old one (or,
    // written where it stands, marked half-written beside a whole backup).
    [[noreturn]] void Fail(const std::string& message) {
        files_.NoteFileFailure(message);
        CleanUp();
        files_.FatalError(message);
    }

    void CleanUp() {
        seconds_.EraseAll();
        replacement_.Abandon(new_);
    }

    files::FileConventions& files_;
    board::FileServices& fs_;
    const std::string index_, newName_;
    board::FileReplacement replacement_;
    board::RecordFile new_;
    SecondNames seconds_;
};

// The records of AREAS.DAT that `index` names and `backup` does not, in
// order: those an undo would leave with no position. Where AREAS.DAT cannot
// be read, every number named is taken for a record.
std::vector<std::uint16_t> LeftWithoutPosition(files::FileConventions& files, const Bytes& index,
                                               const Bytes& backup) {
    std::uint64_t records = kMaxRecords;
    const Presence dat = Probe(files, AreaFileName());
    if (dat == Presence::kMissing) records = 0;
    if (dat == Presence::kUsable) {
        board::RecordFile file(files.Fs(), AreaFileName());
        file.OpenForReading(area::kAreaRecordSize);
        files.Check(files::OpenFailureText(), AreaFileName());
        records = RecordCount(files, file);
        file.Close();
        files.Check(files::CloseFailureText(), AreaFileName());
    }
    std::vector<bool> kept(kMaxRecords + 1), named(kMaxRecords + 1);
    const auto entry = [](const Bytes& bytes, std::size_t k) {
        return static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    };
    for (std::size_t k = 0; k < backup.size() / 2; ++k) kept[entry(backup, k)] = true;
    for (std::size_t k = 0; k < index.size() / 2; ++k) named[entry(index, k)] = true;
    std::vector<std::uint16_t> left;
    for (std::uint64_t r = 1; r <= std::min(records, kMaxRecords); ++r)
        if (named[r] && !kept[r]) left.push_back(static_cast<std::uint16_t>(r));
    return left;
}

// The refusal of an undo that would leave the records `left` with no
// position: how many, which (the first few), and the way to do it anyway.
files::Outcome Unpositioned(const std::vector<std::uint16_t>& left) {
    std::string numbers;
    for (std::size_t k = 0; k < left.size() && k < kMostNumbersShown; ++k)
        numbers += (k == 0 ? "" : " ") + std::to_string(left[k]);
    if (left.size() > kMostNumbersShown)
        numbers += ' ' + texts::UndoUnpositionedMore1() + ' ' + std::to_string(left.size() - kMostNumbersShown) + ' ' +
                   texts::UndoUnpositionedMore2();
    files::Outcome outcome = files::EndedWith(
        files::Ending::kRefused,
        {texts::UndoUnpositioned1() + ' ' + std::to_string(left.size()) + ' ' +
             (left.size() == 1 ? texts::UndoUnpositionedOne() : texts::UndoUnpositioned2()),
         true});
    outcome.Tell({numbers}).Tell({texts::UndoForceHint()});
    return outcome;
}

// An undo: the files AREAS.IDX and AREAS.BAK lead to swap names. Each file
// keeps its bytes; the one that becomes AREAS.IDX takes the mode, owner and
// group AREAS.IDX had. Where AREAS.IDX or AREAS.BAK is a symbolic link, the
// file it leads to is what swaps, and the link stays.
class Undo {
public:
    Undo(files::FileConventions& files, const WholeFile& index, const WholeFile& backup)
        : files_(files), fs_(files.Fs()), index_(index), backup_(backup), seconds_(files),
          a_(Target(AreaIndexName())), b_(Target(AreaIndexBackupName())) {}

    void Run() {
        try {
            Swap();
        } catch (const files::FatalExit&) {
            seconds_.EraseAll();
            throw;
        }
    }

private:
    std::string Target(const std::string& name) {
        const std::string onDisk = LocateOrFail(files_, name);
        std::string target;
        fs_.FollowLinks(onDisk, target);
        files_.Check(files::OpenFailureText(), name);
        return target;
    }

    void Swap() {
        KeepIndexMode();
        fs_.Exchange(a_, b_);
        if (files_.IOSucceeded()) {
            FlushNames();
            return;
        }
        const int error = fs_.LastError();
        if (error == EINVAL || error == ENOSYS || error == EXDEV) return SwapBySecondNames();
        // A directory that takes no new name: both files written where they stand.
        if (error == EACCES || error == EPERM) return SwapInPlace();
        Fail(RestoreMessage());
    }

    // The file that becomes AREAS.IDX takes the index's mode, owner and group first.
    void KeepIndexMode() {
        const platform::FileStatus &a = index_.status, &b = backup_.status;
        if (a.mode == b.mode && a.owner == b.owner && a.group == b.group) return;
        board::RecordFile file(fs_, b_);
        file.OpenForReading(1);
        Expect(RestoreMessage());
        file.TakeOwnerAndMode(a);
        Expect(RestoreMessage());
        file.Sync();
        Expect(RestoreMessage());
        file.Close();
        Expect(RestoreMessage());
    }

    // Without a swap in one step: a second name of each file beside the
    // other's, flushed; the backup's over AREAS.IDX, flushed (AREAS.IDX and
    // AREAS.BAK then both hold the index put back); the index's over
    // AREAS.BAK, flushed. At every moment AREAS.IDX or AREAS.BAK holds
    // a whole index, and AREAS.IDX never stands without one.
    void SwapBySecondNames() {
        const std::string stem = texts::AreaIndexNewName();
        const std::string backupBeside = seconds_.Make(b_, platform::DirectoryOf(a_), stem);
        if (backupBeside.empty()) Fail(RestoreMessage());
        const std::string indexBeside = seconds_.Make(a_, platform::DirectoryOf(b_), stem);
        if (indexBeside.empty()) Fail(RestoreMessage());
        // Copies, across file systems: each as the index's file was.
        if (!ModeOfCopy(fs_, backupBeside, backup_.status, index_.status) ||
            !ModeOfCopy(fs_, indexBeside, index_.status, index_.status))
            Fail(RestoreMessage());
        FlushNames();
        fs_.Replace(backupBeside, a_);
        Expect(RestoreMessage());
        seconds_.Keep(backupBeside);
        // From here on the replaced index is only under its second name,
        // which stays whatever happens.
        seconds_.Keep(indexBeside);
        fs_.SyncDirectoryOf(a_);
        Expect(files::FailureMessage(files::WriteFailureText(), AreaIndexName()));
        fs_.Replace(indexBeside, b_);
        Expect(RenameMessage(indexBeside, AreaIndexBackupName()));
        fs_.SyncDirectoryOf(b_);
        Expect(files::FailureMessage(files::WriteFailureText(), AreaIndexBackupName()));
    }

    // Where no name can be made or changed: the backup's bytes over the
    // index (marked half-written until done, the backup whole meanwhile),
    // then the index's over the backup (marked likewise, the index whole).
    // Both are opened first, so that one that cannot be written stops the
    // undo before anything changed.
    void SwapInPlace() {
        board::RecordFile a(fs_, a_), b(fs_, b_);
        a.OpenExisting(1);
        Expect(RestoreMessage());
        b.OpenExisting(1);
        Expect(RestoreMessage());
        const std::string indexFailure = files::FailureMessage(files::WriteFailureText(), AreaIndexName());
        const std::string backupFailure = files::FailureMessage(files::WriteFailureText(), AreaIndexBackupName());
        WriteMarked(a, backup_.bytes, index_.bytes.size(), [&] { Expect(indexFailure); });
        a.Close();
        Expect(files::FailureMessage(files::CloseFailureText(), AreaIndexName()));
        WriteMarked(b, index_.bytes, backup_.bytes.size(), [&] { Expect(backupFailure); });
        b.Close();
        Expect(files::FailureMessage(files::CloseFailureText(), AreaIndexBackupName()));
    }

    void FlushNames() {
        fs_.SyncDirectoryOf(a_);
        Expect(files::FailureMessage(files::WriteFailureText(), AreaIndexName()));
        if (platform::DirectoryOf(a_) == platform::DirectoryOf(b_)) return;
        fs_.SyncDirectoryOf(b_);
        Expect(files::FailureMessage(files::WriteFailureText(), AreaIndexBackupName()));
    }

    static std::string RestoreMessage() { return RenameMessage(AreaIndexBackupName(), AreaIndexName()); }

    void Expect(const std::string& message) {
        if (!files_.IOSucceeded()) Fail(message);
    }

    [[noreturn]] void Fail(const std::string& message) {
        files_.NoteFileFailure(message);
        seconds_.EraseAll();
        files_.FatalError(message);
    }

    files::FileConventions& files_;
    board::FileServices& fs_;
    const WholeFile& index_;
    const WholeFile& backup_;
    SecondNames seconds_;
    const std::string a_, b_;  // the files AREAS.IDX and AREAS.BAK lead to
};

}  // namespace

CountedIndex CountIndex(files::FileConventions& files) {
    WholeFile index = ReadWhole(files, AreaIndexName());
    return Identify(index.status, std::move(index.bytes));
}

files::Outcome InsertIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n,
                                  CountedIndex& index) {
    files::BoardChange change(files);
    if (!change.Begin()) return change.Refusal();
    WholeFile now;
    if (files::Outcome still = StillTheIndex(files, index, now); !still.Done()) return change.WithRecovered(still);
    Bytes next = now.bytes;
    next.insert(next.begin() + static_cast<std::ptrdiff_t>((p - 1u) * kIndexEntrySize), n * kIndexEntrySize, 0);
    return change.WithRecovered(Rebuild(files).Replace(&now, next, index));
}

files::Outcome RemoveIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n,
                                  CountedIndex& index) {
    files::BoardChange change(files);
    if (!change.Begin()) return change.Refusal();
    WholeFile now;
    if (files::Outcome still = StillTheIndex(files, index, now); !still.Done()) return change.WithRecovered(still);
    Bytes next = now.bytes;
    const auto from = next.begin() + static_cast<std::ptrdiff_t>((p - 1u) * kIndexEntrySize);
    next.erase(from, from + static_cast<std::ptrdiff_t>(n * kIndexEntrySize));
    return change.WithRecovered(Rebuild(files).Replace(&now, next, index));
}

files::Outcome ReplaceIndexEntries(files::FileConventions& files, const std::vector<std::uint16_t>& entries) {
    files::BoardChange change(files);
    if (!change.Begin()) return change.Refusal();
    const Presence presence = Probe(files, AreaIndexName());
    if (presence == Presence::kUnusable) return change.WithRecovered(Refuse(AreaIndexName(), texts::CannotOpenExisting()));
    WholeFile now;
    if (presence == Presence::kUsable) {
        now = ReadWhole(files, AreaIndexName());
        if (now.bytes.size() % kIndexEntrySize != 0)
            return change.WithRecovered(Refuse(AreaIndexName(), texts::IndexHalfWritten()));
    }
    Bytes next(entries.size() * kIndexEntrySize);
    for (std::size_t k = 0; k < entries.size(); ++k) platform::PutLittleWord(next.data() + 2 * k, entries[k]);
    CountedIndex counted;
    return change.WithRecovered(Rebuild(files).Replace(presence == Presence::kUsable ? &now : nullptr, next, counted));
}

RestoredIndex RestoreIndexBackup(files::FileConventions& files, bool force) {
    // Both are read under the lock, so no other copy's rebuild comes between.
    files::BoardChange change(files);
    if (!change.Begin()) return {change.Refusal()};
    for (const std::string& name : {AreaIndexName(), AreaIndexBackupName()}) {
        const Presence presence = Probe(files, name);
        if (presence == Presence::kUsable) continue;
        const bool isBackup = name == AreaIndexBackupName();
        return {change.WithRecovered(Refuse(name, presence == Presence::kUnusable ? texts::CannotOpenExisting()
                             : isBackup                      ? texts::NothingToRestore()
                                                             : texts::FileMissing()))};
    }
    const WholeFile index = ReadWhole(files, AreaIndexName());
    const WholeFile backup = ReadWhole(files, AreaIndexBackupName());
    if (backup.status.size / kIndexEntrySize > kMaxRecords)
        return {change.WithRecovered(Refuse(AreaIndexBackupName(), texts::AreaIndexBeyondLimit()))};
    if (backup.status.size % kIndexEntrySize != 0) return {change.WithRecovered(Refuse(AreaIndexBackupName(), texts::BackupHalfWritten()))};
    if (SameFile(index.status, backup.status)) return {change.WithRecovered(Refuse(AreaIndexBackupName(), texts::IndexIsBackup()))};
    // An index left half-written is no numbering to keep: only the backup is.
    if (!force && index.status.size % kIndexEntrySize == 0) {
        const std::vector<std::uint16_t> left = LeftWithoutPosition(files, index.bytes, backup.bytes);
        if (!left.empty()) return {change.WithRecovered(Unpositioned(left))};
    }
    Undo(files, index, backup).Run();
    return {change.WithRecovered({}), backup.bytes.size() / kIndexEntrySize};
}

}  // namespace af::maint
