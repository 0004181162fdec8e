#include "maint/index_rebuild.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "files/board_change.h"
#include "maint/area_files.h"
#include "maint/maint_texts.h"
#include "platform/file_replacement.h"

namespace af::maint {
namespace {

constexpr std::uint64_t kChunkEntries = 16 * 1024;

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

// The name as it stands on disk whatever its case, so that a new backup
// keeps the case of the one it replaces.
std::string NameOnDisk(platform::FileServices& services, const std::string& name) {
    std::string onDisk;
    return services.Locate(name, onDisk) == 0 ? onDisk : name;
}

// One rebuild: the old index is read through its backup name, the new one
// is written under a name of its own until it is complete. Where AREAS.IDX
// is a symbolic link, the file it leads to is the index: backed up, and
// replaced beside itself.
class Rebuild {
public:
    explicit Rebuild(files::FileConventions& files)
        : files_(files),
          fs_(files.Fs()),
          index_(AreaIndexName()),
          backup_(NameOnDisk(files.Fs(), AreaIndexBackupName())),
          newName_(texts::AreaIndexNewName()),
          replacement_(fs_, index_),
          old_(fs_, backup_),
          new_(fs_) {
        // The file of the new index comes first: where the directory takes
        // no new file, the index is rewritten in place.
        replacement_.Begin(new_, kIndexEntrySize, newName_);
        Expect(files::CreateFailureText(), index_);
        if (replacement_.InPlace()) BackUpInPlace();
        else BackUpUnderTheName();
        old_.OpenExisting(kIndexEntrySize);
        Expect(files::OpenFailureText(), backup_);
        oldEntries_ = old_.Size();
        Expect(texts::SizeFailure(), backup_);
        if (replacement_.InPlace()) {
            // The index now stands whole in the backup: its own file is
            // created anew, as the rebuild has always done it.
            new_.Truncate(0);
            Expect(files::CreateFailureText(), index_);
            rewriting_ = true;
        }
    }

    // Copies up to `count` entries, fewer when the old index ends first.
    void Copy(std::uint64_t count) {
        std::vector<std::uint8_t> buffer;
        while (count > 0 && old_.Position() < oldEntries_) {
            const std::uint64_t k = std::min({count, kChunkEntries, oldEntries_ - old_.Position()});
            buffer.resize(k * kIndexEntrySize);
            old_.Read(buffer.data(), k);
            Expect(files::ReadFailureText(), backup_);
            new_.Write(buffer.data(), k);
            Expect(files::WriteFailureText(), index_);
            count -= k;
        }
    }
    void CopyRest() { Copy(oldEntries_); }

    // Entries from elsewhere, as they stand, two bytes each.
    void WriteEntries(const std::vector<std::uint8_t>& bytes) {
        for (std::uint64_t done = 0, total = bytes.size() / kIndexEntrySize; done < total;) {
            const std::uint64_t k = std::min(kChunkEntries, total - done);
            new_.Write(bytes.data() + done * kIndexEntrySize, k);
            Expect(files::WriteFailureText(), index_);
            done += k;
        }
    }

    void WriteZeros(std::uint16_t count, std::uint16_t& e) {
        const std::vector<std::uint8_t> zeros(std::min<std::uint64_t>(count, kChunkEntries) * kIndexEntrySize, 0);
        while (count > 0) {
            const auto k = static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kChunkEntries));
            new_.Write(zeros.data(), k);
            Expect(files::WriteFailureText(), index_);
            e = static_cast<std::uint16_t>(e + k);
            count = static_cast<std::uint16_t>(count - k);
        }
    }

    // Moves the old index's position to entry `entry`, counted from 0.
    void SeekOld(std::uint64_t entry) {
        old_.Seek(entry);
        Expect(files::SeekFailureText(), backup_);
    }

    void Finish() {
        new_.Sync();
        Expect(files::WriteFailureText(), index_);
        new_.Close();
        Expect(files::CloseFailureText(), index_);
        old_.Close();
        Expect(files::CloseFailureText(), index_);
        // The backup's name must be on the disk before the index it holds
        // is replaced; in the index's directory the one flush below does both.
        if (platform::DirectoryOf(backup_) != platform::DirectoryOf(replacement_.Target())) {
            fs_.SyncDirectoryOf(backup_);
            Expect(files::WriteFailureText(), backup_);
        }
        replacement_.PutInPlace(new_);
        if (!files_.IOSucceeded()) Fail(RenameMessage(newName_, index_));
        replacement_.FlushPlace();
        Expect(files::WriteFailureText(), index_);
    }

private:
    // Steps 1 and 2: the older backup makes way for the index as it is now,
    // if it can be opened (one that is there but cannot be opened stays,
    // and the index cannot take its name); the index becomes the backup.
    void BackUpUnderTheName() {
        if (files_.FileExists(backup_)) {
            fs_.Erase(backup_);
            Expect(texts::EraseFailure(), backup_);
        }
        fs_.LinkOrCopy(replacement_.Target(), backup_);
        if (!files_.IOSucceeded()) Fail(RenameMessage(index_, backup_));
    }

    // Steps 1 and 2 where no name can be made or changed: the index's bytes
    // go into the old backup file itself, flushed, before the index is
    // touched. Without a backup file to write there can be none.
    void BackUpInPlace() {
        const auto check = [this] {
            if (!files_.IOSucceeded()) Fail(RenameMessage(index_, backup_));
        };
        platform::RecordFile from(fs_, replacement_.Target());
        from.OpenForReading(1);
        check();
        platform::RecordFile to(fs_, backup_);
        to.OpenExisting(1);
        check();
        const std::uint64_t size = from.Size();
        check();
        to.Truncate(0);
        check();
        std::vector<std::uint8_t> buffer;
        for (std::uint64_t done = 0; done < size; done += buffer.size()) {
            buffer.resize(std::min(size - done, kChunkEntries * kIndexEntrySize));
            from.Read(buffer.data(), buffer.size());
            check();
            to.Write(buffer.data(), buffer.size());
            check();
        }
        to.Sync();
        check();
        to.Close();
        check();
        from.Close();
        check();
    }

    void Expect(std::string_view failureText, std::string_view fileName) {
        if (!files_.IOSucceeded()) Fail(files::FailureMessage(failureText, fileName));
    }

    // The unfinished new index goes; AREAS.IDX is still the old one.
    [[noreturn]] void Fail(const std::string& message) {
        files_.NoteFileFailure(message);
        // Written where it stands: the index keeps the whole entries that
        // reached it (a write cut short is cut back to them), and the old
        // one is whole in the backup.
        if (rewriting_ && new_.IsOpen() && new_.FailedWriteEnd() % kIndexEntrySize != 0) {
            new_.Truncate(new_.FailedWriteEnd() / kIndexEntrySize);
            files_.IOSucceeded();
        }
        replacement_.Abandon(new_);
        files_.FatalError(message);
    }

    files::FileConventions& files_;
    platform::FileServices& fs_;
    const std::string index_, backup_, newName_;
    platform::FileReplacement replacement_;
    platform::RecordFile old_, new_;
    std::uint64_t oldEntries_ = 0;
    bool rewriting_ = false;  // the index is being written where it stands
};

// Under the board lock: true when the AreaIndex still has the E entries the
// caller's P and N were checked against. Otherwise another copy changed it
// since, and the operator is told that nothing was done.
bool StillCounts(files::FileConventions& files, std::uint16_t e) {
    if (CountIndexEntries(files) == e) return true;
    files.Tk().Beep();
    files.Tk().MessageBox(FileNotice(AreaIndexName(), texts::IndexChanged()));
    return false;
}

// The whole entries of the backup, as bytes; nothing after a box when the
// backup cannot stand in for the index.
std::optional<std::vector<std::uint8_t>> ReadBackupEntries(files::FileConventions& files) {
    screen::Toolkit& tk = files.Tk();
    for (const std::string& name : {AreaIndexName(), AreaIndexBackupName()}) {
        const Presence presence = Probe(files, name);
        if (presence == Presence::kUsable) continue;
        const bool isBackup = name == AreaIndexBackupName();
        tk.Beep();
        tk.MessageBox(FileNotice(name, presence == Presence::kUnusable ? texts::CannotOpenExisting()
                                       : isBackup              ? texts::NothingToRestore()
                                                               : texts::FileMissing()));
        return std::nullopt;
    }
    platform::RecordFile backup(files.Fs(), AreaIndexBackupName());
    backup.OpenExisting(kIndexEntrySize);
    files.Check(files::OpenFailureText(), backup.Name());
    const std::uint64_t entries = RecordCount(files, backup);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (entries > kMaxRecords) {
        tk.Beep();
        tk.MessageBox(FileNotice(backup.Name(), texts::AreaIndexBeyondLimit()));
    } else {
        bytes.emplace(entries * kIndexEntrySize);
        if (entries > 0) backup.Read(bytes->data(), entries);
        files.Check(files::ReadFailureText(), backup.Name());
    }
    backup.Close();
    files.Check(files::CloseFailureText(), backup.Name());
    return bytes;
}

}  // namespace

bool InsertIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t& e) {
    files::BoardChange change(files);
    if (!change.Begin() || !StillCounts(files, e)) return false;
    Rebuild rebuild(files);
    if (e > 0) rebuild.Copy(p - 1u);
    rebuild.WriteZeros(n, e);
    rebuild.CopyRest();
    rebuild.Finish();
    return true;
}

bool RemoveIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n, std::uint16_t e) {
    files::BoardChange change(files);
    if (!change.Begin() || !StillCounts(files, e)) return false;
    Rebuild rebuild(files);
    if (e > 0) rebuild.Copy(p - 1u);
    rebuild.SeekOld(static_cast<std::uint64_t>(p - 1u) + n);
    rebuild.CopyRest();
    rebuild.Finish();
    return true;
}

bool RestoreIndexBackup(files::FileConventions& files) {
    // The backup is read under the lock, so no other copy's rebuild comes between.
    files::BoardChange change(files);
    if (!change.Begin()) return false;
    const std::optional<std::vector<std::uint8_t>> entries = ReadBackupEntries(files);
    if (!entries) return false;
    Rebuild rebuild(files);
    rebuild.WriteEntries(*entries);
    rebuild.Finish();
    return true;
}

}  // namespace af::maint
