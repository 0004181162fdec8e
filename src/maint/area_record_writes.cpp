#include "maint/area_record_writes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "board/record_files.h"
#include "files/board_change.h"
#include "files/record_journal.h"
#include "maint/area_files.h"
#include "maint/filled_text.h"
#include "maint/maint_texts.h"

namespace af::maint {
namespace {

files::Outcome Refused(files::Ending ending, std::string_view text, std::uint64_t record) {
    return files::EndedWith(ending, FileRefusal(AreaFileName(), WithNumbers(text, record)));
}

// A run of edits of consecutive records, read, locked and written as one.
struct Run {
    std::uint16_t first;  // record number
    std::uint16_t count;
    std::vector<const AreaRecordEdit*> edits;
};

// The edits, in file order, as runs of consecutive records.
std::vector<Run> RunsOf(std::vector<const AreaRecordEdit*> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const AreaRecordEdit* a, const AreaRecordEdit* b) { return a->record < b->record; });
    std::vector<Run> runs;
    for (const AreaRecordEdit* edit : edits) {
        if (runs.empty() || runs.back().first + runs.back().count != edit->record) runs.push_back({edit->record, 0, {}});
        ++runs.back().count;
        runs.back().edits.push_back(edit);
    }
    return runs;
}

// The record locks taken so far, let go of when the write is over.
class HeldRecords {
public:
    explicit HeldRecords(board::RecordFile& file) : file_(file) {}
    ~HeldRecords() {
        for (const Run* run : held_) file_.UnlockRecords(static_cast<std::uint16_t>(run->first - 1), run->count);
    }
    HeldRecords(const HeldRecords&) = delete;
    HeldRecords& operator=(const HeldRecords&) = delete;
    // The run's byte range locked as the board's programs lock records,
    // waiting up to `patience` for a program that holds part of it: 0, or
    // the error that refused it (EAGAIN or EACCES while another holds it).
    int Lock(const Run& run, std::chrono::milliseconds patience) {
        constexpr std::chrono::milliseconds kStep{50};
        for (std::chrono::milliseconds waited{0};; waited += kStep) {
            const int error = file_.LockRecords(static_cast<std::uint16_t>(run.first - 1), run.count);
            if (error == 0) break;
            if (!HeldByAnother(error) || waited >= patience) return error;
            std::this_thread::sleep_for(kStep);
        }
        held_.push_back(&run);
        return 0;
    }
    static bool HeldByAnother(int error) { return error == EAGAIN || error == EACCES; }

private:
    board::RecordFile& file_;
    std::vector<const Run*> held_;
};

// The run's records as the disk holds them; a failure is fatal.
std::vector<std::uint8_t> ReadRun(files::FileConventions& files, board::RecordFile& file, const Run& run) {
    std::vector<std::uint8_t> bytes(run.count * area::kAreaRecordSize);
    file.Seek(run.first - 1u);
    files.Check(files::SeekFailureText(), file.Name());
    file.Read(bytes.data(), run.count);
    files.Check(files::ReadFailureText(), file.Name());
    return bytes;
}

// The first record of the run that the disk no longer holds as its edit's
// `before`; 0 when all are.
std::uint16_t ChangedBehind(const Run& run, const std::vector<std::uint8_t>& onDisk) {
    for (std::size_t k = 0; k < run.edits.size(); ++k) {
        const auto& before = run.edits[k]->before.Raw();
        if (!std::equal(before.begin(), before.end(), onDisk.begin() + static_cast<std::ptrdiff_t>(k * before.size())))
            return run.edits[k]->record;
    }
    return 0;
}

// The journal of the edits: every record's number, old and new bytes.
std::vector<std::uint8_t> JournalOf(const std::vector<Run>& runs) {
    std::size_t count = 0;
    for (const Run& run : runs) count += run.edits.size();
    files::JournalMaker maker(area::kAreaRecordSize, count);
    for (const Run& run : runs)
        for (const AreaRecordEdit* edit : run.edits) maker.Add(edit->record, edit->before.Raw().data(), edit->after.Raw().data());
    return maker.Finish();
}

// Every record of the runs checked against its `before`, under its lock,
// then the journal made durable, the new records written and flushed, and
// the journal erased.
files::Outcome WriteRuns(files::FileConventions& files, board::RecordFile& file, const std::vector<Run>& runs,
                         std::chrono::milliseconds patience) {
    const std::uint64_t records = RecordCount(files, file);
    HeldRecords held(file);
    for (const Run& run : runs) {
        if (run.first + run.count - 1u > records) {
            const std::uint16_t past = static_cast<std::uint16_t>(std::max<std::uint64_t>(run.first, records + 1));
            return Refused(files::Ending::kOutOfRange, texts::RecordPastEnd(), past);
        }
        if (const int error = held.Lock(run, patience)) {
            if (HeldRecords::HeldByAnother(error)) return Refused(files::Ending::kBusy, texts::RecordLocked(), run.first);
            const std::string message = FileNotice(AreaFileName(), WithNumbers(texts::RecordLockFailed(), run.first));
            files.AddCause({message, file.Name(), error});
            return files::EndedWith(files::Ending::kRefused, {message, true});
        }
        if (const std::uint16_t changed = ChangedBehind(run, ReadRun(files, file, run)))
            return Refused(files::Ending::kRefused, texts::RecordChangedBehind(), changed);
    }
    files::Outcome journal = files::WriteRecordJournal(files, JournalOf(runs));
    if (!journal.Done()) return journal;
    // From here on a failure is fatal and leaves the journal: the next
    // change finishes the writes.
    std::vector<std::uint8_t> bytes;
    for (const Run& run : runs) {
        bytes.clear();
        for (const AreaRecordEdit* edit : run.edits) bytes.insert(bytes.end(), edit->after.Raw().begin(), edit->after.Raw().end());
        file.Seek(run.first - 1u);
        files.Check(files::SeekFailureText(), file.Name());
        file.Write(bytes.data(), run.count);
        files.Check(files::WriteFailureText(), file.Name());
    }
    file.Sync();
    files.Check(files::WriteFailureText(), file.Name());
    return files::EraseRecordJournal(files);
}

}  // namespace

files::Outcome WriteAreaRecords(files::FileConventions& files, std::span<const AreaRecordEdit> edits,
                                std::chrono::milliseconds recordLockPatience) {
    std::vector<const AreaRecordEdit*> changes;
    std::vector<bool> named(65536, false);
    for (const AreaRecordEdit& edit : edits) {
        if (edit.record == 0) return Refused(files::Ending::kOutOfRange, texts::RecordPastEnd(), edit.record);
        if (named[edit.record]) return Refused(files::Ending::kOutOfRange, texts::RecordTwice(), edit.record);
        named[edit.record] = true;
        if (edit.after != edit.before) changes.push_back(&edit);
    }
    if (changes.empty()) return {};
    const std::vector<Run> runs = RunsOf(std::move(changes));

    files::BoardChange change(files);
    if (!change.Begin()) return change.Refusal();
    files::Outcome outcome;
    for (const files::Notice& notice : change.Recovered()) outcome.Tell(notice);
    board::RecordFile file(files.Fs());
    BindAreaFile(file);
    OpenAreaFile(files, file);
    outcome.Then(WriteRuns(files, file, runs, recordLockPatience));
    CloseAreaFile(files, file);
    return outcome;
}

}  // namespace af::maint
