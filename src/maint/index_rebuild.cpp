#include "maint/index_rebuild.h"

#include <algorithm>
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
        // The older backup makes way for the index as it is now, if it can
        // be opened; one that is there but cannot be opened stays, and
        // the index cannot take its name.
        if (files_.FileExists(backup_)) {
            fs_.Erase(backup_);
            Expect(texts::EraseFailure(), backup_);
        }
        if (!replacement_.Resolved()) Fail(RenameMessage(index_, backup_));
        fs_.LinkOrCopy(replacement_.Target(), backup_);
        if (!files_.IOSucceeded()) Fail(RenameMessage(index_, backup_));
        old_.OpenExisting(kIndexEntrySize);
        Expect(files::OpenFailureText(), backup_);
        oldEntries_ = old_.Size();
        Expect(texts::SizeFailure(), backup_);
        replacement_.Begin(new_, kIndexEntrySize, newName_);
        Expect(files::CreateFailureText(), index_);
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
    void Expect(std::string_view failureText, std::string_view fileName) {
        if (!files_.IOSucceeded()) Fail(files::FailureMessage(failureText, fileName));
    }

    // The unfinished new index goes; AREAS.IDX is still the old one.
    [[noreturn]] void Fail(const std::string& message) {
        files_.NoteFileFailure(message);
        replacement_.Abandon(new_);
        files_.FatalError(message);
    }

    files::FileConventions& files_;
    platform::FileServices& fs_;
    const std::string index_, backup_, newName_;
    platform::FileReplacement replacement_;
    platform::RecordFile old_, new_;
    std::uint64_t oldEntries_ = 0;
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

}  // namespace af::maint
