// Rewriting the AreaIndex with a run of entries inserted or removed, and
// putting the last one back. The index as it was before is kept as
// AREAS.BAK, and at every moment a whole index stands under AREAS.IDX or
// AREAS.BAK: the backup is made beside the index (a second name of it)
// before anything else changes, and the new index is written beside it,
// flushed to disk and renamed over it. Every failure is fatal.
//
// Where the directory takes no new file, both files are written where they
// stand, and each is kept at an odd size from before its first change until
// its last flush: an index of an odd size is one a rebuild left
// half-written, which is never backed up or put back.
//
// All run as one change of the board (files/board_change.h) and show
// nothing. When they did nothing, their outcome says why: another copy
// holds the board, or the AreaIndex is no longer the one the caller counted.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::maint {

// The AreaIndex as a dialog or command counted it: its entries, and the
// file itself (device, inode, size) with its bytes (128 KiB at the most),
// so that a change by another copy that keeps the count is seen too.
struct CountedIndex {
    std::uint64_t entries = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const CountedIndex&) const = default;
};

// Counts AREAS.IDX and takes its identity; a failure is fatal.
CountedIndex CountIndex(files::FileConventions& files);

// N entries of value 0 go in before the old entry P. The caller has checked
// 1 <= P <= E + 1, 1 <= N and E + N <= 65535 against `index` (index_rules.h),
// which is the new index once this is done.
files::Outcome InsertIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n,
                                  CountedIndex& index);

// The old entries P to P + N - 1 are gone, the later ones move up by N. The
// caller has checked 1 <= P, 1 <= N, P + N - 1 <= E against `index`
// (index_rules.h), which is the new index once this is done.
files::Outcome RemoveIndexEntries(files::FileConventions& files, std::uint16_t p, std::uint16_t n,
                                  CountedIndex& index);

// AREAS.IDX replaced whole by `entries`, by the protocol above: the index
// as it stands is kept as AREAS.BAK. Where AREAS.IDX is missing, `entries`
// become it and AREAS.BAK stays as it is. Refused when AREAS.IDX was left
// half-written or cannot be opened. Takes the board lock, or shares the
// caller's: whoever chose `entries` holds it already, from before reading
// what they were chosen from.
files::Outcome ReplaceIndexEntries(files::FileConventions& files, const std::vector<std::uint16_t>& entries);

// How an undo ended, and the entries of the index it put back.
struct RestoredIndex {
    files::Outcome outcome;
    std::uint64_t entries = 0;
};

// AREAS.BAK becomes the AreaIndex again and the index it replaces becomes
// AREAS.BAK, in one step where the file system can swap two names (a second
// restore undoes the first). Refused, saying why, when a file is missing,
// AREAS.BAK holds more than 65535 entries, was left half-written or is
// AREAS.IDX itself, or (unless `force`) when AREAS.IDX names records that
// AREAS.BAK does not, which would be left with no position; nothing is
// changed then.
RestoredIndex RestoreIndexBackup(files::FileConventions& files, bool force);

}  // namespace af::maint
