// Changing area records where they stand in AREAS.DAT. The board keeps the
// file open, so it is never replaced: each record is written in place,
// under the board lock and a lock of its own byte range as the board's
// programs take one, and only while the disk still holds what the caller
// read. A journal beside the files (files/record_journal.h) holds the old
// and the new bytes before the file is touched, so that whatever stops the
// writes, the next change of the board finishes them: no record is left
// half old, half new.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "files/outcome.h"

namespace af::maint {

struct AreaRecordEdit {
    std::uint16_t record;     // record number in AREAS.DAT, 1 for the first
    area::AreaRecord before;  // as it was read: nothing is written unless the disk still holds it
    area::AreaRecord after;   // what is to stand there
};

// How long a record locked by another program is waited for before the
// edit is refused as busy.
inline constexpr std::chrono::milliseconds kRecordLockPatience{1000};

// Writes each edit's `after` into AREAS.DAT in place, all or nothing, under the board lock.
// Refused (nothing written, a notice saying which record changed behind the edit) when a record on
// disk is no longer its `before`; kBusy when another copy holds the board lock or a record's lock.
// An edit whose `after` is its `before` writes nothing. The same record twice, or one past the end
// of the file, is out of range.
files::Outcome WriteAreaRecords(files::FileConventions& files, std::span<const AreaRecordEdit> edits,
                                std::chrono::milliseconds recordLockPatience = kRecordLockPatience);

}  // namespace af::maint
