#include "maint/board_repair.h"

#include <algorithm>

#include "area/area_record.h"
#include "board/file_replacement.h"
#include "board/record_files.h"
#include "board/temporary_names.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "maint/area_files.h"
#include "maint/board_snapshot.h"
#include "maint/filled_text.h"
#include "maint/index_rebuild.h"
#include "maint/maint_texts.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// What the repair would make of AREAS.IDX, and the lines that say it.
struct IndexPlan {
    bool changes = false;
    std::vector<std::uint16_t> entries;
    std::vector<std::string> lines;
};

bool WholeIndex(const FileImage& image) {
    return image.present && image.size % kIndexEntrySize == 0 && image.size / kIndexEntrySize <= kMaxRecords;
}

class Planner {
public:
    Planner(const BoardSnapshot& board, bool dryRun) : board_(board), dryRun_(dryRun) {}

    IndexPlan Plan() {
        const FileImage& idx = board_.areaIndex;
        if (idx.present) {
            // An index of an odd size was left half-written: its positions
            // prove nothing (undo puts AREAS.BAK back).
            if (!WholeIndex(idx)) return std::move(plan_);
            plan_.entries = board_.Entries();
        } else if (WholeIndex(board_.backup)) {
            plan_.entries = board_.BackupEntries();
            plan_.changes = true;
            Say(Fill(texts::RepairPutBack(), {Verb(texts::RepairPutBackDone(), texts::RepairPutBackDry()),
                                              Number(plan_.entries.size())}));
        } else {
            return std::move(plan_);
        }
        // Records are counted only in an AREAS.DAT of whole records: one cut
        // short, or missing, proves no position wrong.
        const FileImage& dat = board_.areaFile;
        const std::uint64_t records = dat.size / area::kAreaRecordSize;
        if (!dat.present || dat.size % area::kAreaRecordSize != 0 || records > kMaxRecords ||
            records > board_.areas.Count())
            return std::move(plan_);
        records_ = static_cast<std::uint32_t>(records);
        // The room a creation took is what is empty at the end as the index
        // stands, not what the repairs below empty.
        roomStart_ = plan_.entries.size();
        while (roomStart_ > 0 && plan_.entries[roomStart_ - 1] == 0) --roomStart_;
        EmptyPastEnd();
        EmptySecondNamings();
        PositionTheTail();
        return std::move(plan_);
    }

private:
    std::string Verb(const std::string& done, const std::string& dry) const { return dryRun_ ? dry : done; }
    void Say(const std::string& text) { plan_.lines.push_back(AreaIndexName() + ": " + text); }

    void EmptyPastEnd() {
        for (std::size_t k = 0; k < plan_.entries.size(); ++k) {
            if (plan_.entries[k] <= records_) continue;
            Say(Fill(texts::RepairPastEnd(), {Number(k + 1), Verb(texts::RepairEmptied(), texts::RepairEmptiedDry()),
                                              Number(plan_.entries[k]), Number(records_)}));
            plan_.entries[k] = 0;
            plan_.changes = true;
        }
    }

    void EmptySecondNamings() {
        std::vector<std::uint32_t> firstAt(records_ + 1, 0);
        for (std::size_t k = 0; k < plan_.entries.size(); ++k) {
            const std::uint16_t r = plan_.entries[k];
            if (r == 0) continue;
            if (firstAt[r] == 0) {
                firstAt[r] = static_cast<std::uint32_t>(k + 1);
                continue;
            }
            Say(Fill(texts::RepairNamedTwice(), {Number(k + 1), Verb(texts::RepairEmptied(), texts::RepairEmptiedDry()),
                                                 Number(r), Number(firstAt[r])}));
            plan_.entries[k] = 0;
            plan_.changes = true;
        }
    }

    // The records after the last one a position names: a stopped creation
    // wrote them before their entries. They take the empty room at the end
    // of the index in order, as the creation would have, then new room.
    // (The positions emptied above are before that room.)
    void PositionTheTail() {
        std::uint32_t lastNamed = 0;
        for (const std::uint16_t r : plan_.entries) lastNamed = std::max<std::uint32_t>(lastNamed, r);
        if (lastNamed >= records_) return;
        std::size_t room = roomStart_;
        const std::uint32_t first = lastNamed + 1;
        std::uint32_t last = first - 1;
        const std::size_t firstPosition = room + 1;
        for (std::uint32_t r = first; r <= records_; ++r) {
            if (room < plan_.entries.size()) plan_.entries[room] = static_cast<std::uint16_t>(r);
            else if (plan_.entries.size() < kMaxRecords) plan_.entries.push_back(static_cast<std::uint16_t>(r));
            else break;
            ++room;
            last = r;
        }
        if (last < first) return;
        plan_.changes = true;
        const std::string verb = Verb(texts::RepairGiven(), texts::RepairGivenDry());
        if (last == first)
            Say(Fill(texts::RepairGivenOne(), {Number(first), verb, Number(firstPosition)}));
        else
            Say(Fill(texts::RepairGivenRun(), {Number(first), Number(last), verb, Number(firstPosition),
                                               Number(firstPosition + (last - first))}));
    }

    const BoardSnapshot& board_;
    const bool dryRun_;
    std::uint32_t records_ = 0;
    std::size_t roomStart_ = 0;  // the first of the empty positions at the end, from 0
    IndexPlan plan_;
};

// What the real run opens with write access, opened and closed again: the
// index it replaces, and the older backup that the index takes the name of
// (one that is there but cannot be opened stops the rebuild). A file the
// user may not write stops the dry run where it would stop the repair.
void OpenForWriting(files::FileConventions& files, const std::string& name) {
    board::RecordFile file(files.Fs(), name);
    file.OpenExisting(1);
    files.Check(files::OpenFailureText(), name);
    file.Close();
    files.Check(files::CloseFailureText(), name);
}

void OpenWhatTheRebuildOpens(files::FileConventions& files) {
    if (Probe(files, AreaIndexName()) == Presence::kMissing) return;
    OpenForWriting(files, AreaIndexName());
    if (Probe(files, AreaIndexBackupName()) != Presence::kMissing) OpenForWriting(files, AreaIndexBackupName());
}

// Erases the temporary files, each named by the board's changes alone;
// false, with the cause kept, when one cannot be.
bool RemoveTemporaries(files::FileConventions& files, const std::vector<std::string>& names, bool dryRun,
                       std::vector<std::string>& lines) {
    const std::string directory = platform::DirectoryOf(AreaFileName());
    for (const std::string& name : names) {
        if (!board::IsTemporaryName(name)) continue;
        if (!dryRun) {
            const std::string path = board::PathIn(directory, name);
            if (const int error = files.Fs().System().Erase(path)) {
                files.AddCause({files::FailureMessage(texts::EraseFailure(), name), path, error});
                return false;
            }
        }
        lines.push_back(name + ": " + (dryRun ? texts::RepairRemovedDry() : texts::RepairRemoved()));
    }
    if (!dryRun && !names.empty()) {
        // Told, not fatal: the repairs made stand and are said.
        files.Fs().SyncDirectoryOf(AreaFileName());
        if (!files.IOSucceeded()) {
            files.NoteFileFailure(files::FailureMessage(files::WriteFailureText(), directory));
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> IndexBytes(const std::vector<std::uint16_t>& entries) {
    std::vector<std::uint8_t> bytes(entries.size() * kIndexEntrySize);
    for (std::size_t k = 0; k < entries.size(); ++k) platform::PutLittleWord(bytes.data() + 2 * k, entries[k]);
    return bytes;
}

}  // namespace

RepairReport RepairBoard(files::FileConventions& files, bool dryRun) {
    RepairReport report;
    // The lock of a change even for a dry run, which must stop where the
    // repair would: the board as read stays so until the repair is done.
    files::BoardChange change(files, files::BoardChange::Use::kRepair);
    if (!change.Begin()) {
        report.outcome = change.Refusal();
        return report;
    }
    // A change of records in place that a stopped run left goes first, so
    // that the board read next holds whole records.
    if (files::RecordJournalPending(files)) {
        if (dryRun) {
            report.repairs.push_back(texts::RepairJournalDry());
        } else {
            for (const files::Notice& notice :
                 files::FinishRecordJournal(files, AreaFileName(), area::kAreaRecordSize).notices)
                report.repairs.push_back(notice.text);
        }
    }
    ReadSnapshot read = ReadBoardSnapshot(files, SnapshotScope::kAllFiles);
    if (!read.board) {
        report.outcome = read.refusal;
        report.unreadable = true;
        return report;
    }
    BoardSnapshot& board = *read.board;
    if (!board.areaFile.present && !board.areaIndex.present) {
        report.noBoard = true;
        return report;
    }
    IndexPlan plan = Planner(board, dryRun).Plan();
    if (plan.changes) {
        if (dryRun) {
            OpenWhatTheRebuildOpens(files);
        } else if (files::Outcome replaced = ReplaceIndexEntries(files, plan.entries); !replaced.Done()) {
            report.outcome = replaced;
            return report;
        }
        report.repairs.insert(report.repairs.end(), plan.lines.begin(), plan.lines.end());
    }
    if (!RemoveTemporaries(files, board.temporaries, dryRun, report.repairs)) {
        report.failed = true;
        return report;
    }
    if (dryRun) {
        // The board as the repair would leave it.
        if (plan.changes) {
            // The index as it is becomes the backup, as the rebuild keeps it.
            if (board.areaIndex.present) {
                const std::string backupName = board.backup.name;
                board.backup = board.areaIndex;
                board.backup.name = backupName;
            }
            board.areaIndex.present = true;
            board.areaIndex.bytes = IndexBytes(plan.entries);
            board.areaIndex.size = board.areaIndex.bytes.size();
        }
        board.temporaries.clear();
        report.left = CheckBoard(board);
        return report;
    }
    ReadSnapshot after = ReadBoardSnapshot(files, SnapshotScope::kAllFiles);
    if (!after.board) {
        report.outcome = after.refusal;
        report.unreadable = true;
        return report;
    }
    report.left = CheckBoard(*after.board);
    return report;
}

}  // namespace af::maint
