// Area creation: every definition of kind 3 in the selected group of the
// source configuration becomes a new AreaRecord, a copy of the GlobalRecord
// with the definition's name and message-base path, and a new last AreaIndex
// entry that points at it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "screen/spinner.h"
#include "screen/toolkit.h"

namespace af::maint {

// Areas are gathered in batches of at most this many. Room for exactly a
// batch's entries is taken at the end of the AreaIndex before its records
// are written, and the entries follow once the records are on disk, so a
// full disk still takes them and no entry names a record that is not there.
// Each batch costs two flushes to disk and holds its records in memory
// (224 bytes each, 3.5 MiB), to write them again after a failed flush; a
// power cut during one may leave its room behind as empty positions at the
// end of the index, up to one batch of them: a quarter of what an index can
// hold. A full board of 65535 areas takes four batches.
inline constexpr std::size_t kCreationBatchRecords = 16384;

struct CreationRequest {
    std::string sourceConfigPath;
    std::string sourceFileName;  // "SOURCE.CFG", for messages
    std::uint32_t sourceAreaOffset = 0;
    std::uint8_t selectedGroup = 1;  // 1..26 for A..Z
    std::uint8_t nameSource = 0;     // 0: first name text, 1: second
    // Asked about each area before it is made, its name and path filled in;
    // false passes the definition over. None: every definition taken is made.
    std::function<bool(const area::AreaRecord&)> admit;
    // Records to a batch; tests take fewer, to see many batches.
    std::size_t batchRecords = kCreationBatchRecords;
    // Where the number of areas made is kept as the run ends, a fatal error
    // included, for a caller that tells it; none: only the outcome tells it.
    std::uint64_t* made = nullptr;
    // False: no last box with the count, for a trial run whose caller tells
    // what it would make (its areas are in place nowhere).
    bool countBox = true;
};

// What a run did, for callers that report it themselves.
struct CreationOutcome {
    std::uint64_t made = 0;  // areas appended and indexed, on disk
    bool finished = false;   // every definition was read and every area taken made
};

// Leaves the GlobalRecord's Name and JAMbase as the last area made took them.
CreationOutcome CreateAreas(files::FileConventions& files, const CreationRequest& request,
                            area::AreaRecord& globalRecord, screen::Spinner& spinner);

}  // namespace af::maint
