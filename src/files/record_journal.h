// The journal of an in-place change of records: a small file beside the
// records' file, AREAFORG.JNL, holding each record's number, its old and its
// new bytes and a checksum over them all. It is on disk (the file and its
// name flushed) before the first record changes and erased once every new
// record is flushed, so a run stopped in between (a kill, a power cut, a
// failure) leaves it whole, and the next change under the board lock
// finishes the writes. A journal the cut left torn (its checksum wrong)
// was never whole, so the records' file was not yet touched: it is dropped.
// The name is fixed rather than temporary: the board's leftovers are
// removed by every change, and this file must be read first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::files {

std::string RecordJournalName();

// One record of a change: its number (1 for the first record of the file),
// its bytes as they were and as they are to be, each the file's record size.
struct JournalRecord {
    std::uint16_t record = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    bool operator==(const JournalRecord&) const = default;
};

// The journal's bytes for records of `recordSize`, and back; none from a
// journal that is torn or not one.
std::vector<std::uint8_t> JournalBytes(std::size_t recordSize, const std::vector<JournalRecord>& records);
// The same bytes made record by record, with no copy of each record of its own.
class JournalMaker {
public:
    JournalMaker(std::size_t recordSize, std::size_t count);
    // `before` and `after` hold the record size each.
    void Add(std::uint16_t record, const std::uint8_t* before, const std::uint8_t* after);
    // The journal, its checksum after what was added.
    std::vector<std::uint8_t> Finish();

private:
    std::size_t recordSize_;
    std::vector<std::uint8_t> bytes_;
};
std::optional<std::vector<JournalRecord>> ParseJournal(const std::vector<std::uint8_t>& bytes, std::size_t recordSize);

// Makes the journal durable beside the files. Refused, saying why and with
// nothing of it left, where the directory takes no new file (no write
// permission, a read-only or full disk) or an unfinished journal is there.
Outcome WriteRecordJournal(FileConventions& files, const std::vector<std::uint8_t>& journal);
// Erases the journal once the change it holds is on disk, and flushes the
// directory. A failure is told (the next change erases it) but the change
// stands.
Outcome EraseRecordJournal(FileConventions& files);
// Under the board lock, for a change: a journal left by a run that did not
// end is finished into `target` (records of `recordSize`) and erased, or
// dropped when torn, and the outcome tells which. A record that is neither
// its old bytes nor its new ones nor a mix of the two was
// changed since by another program and is left as it is, and told of. A
// journal of another user than the program's and the target's owner is
// neither finished nor dropped: it is left, and told of. A failed file
// operation is fatal.
Outcome FinishRecordJournal(FileConventions& files, const std::string& target, std::size_t recordSize);
// For what only reads: true when a journal is there, so that the records it
// names may be half written until the next change finishes it.
bool RecordJournalPending(FileConventions& files);
// What a reader says of a pending journal.
std::string RecordJournalPendingText();

}  // namespace af::files
