// Area creation: every definition of kind 3 in the selected group of the
// source configuration becomes a new AreaRecord, a copy of the GlobalRecord
// with the definition's name and message-base path, and a new last AreaIndex
// entry that points at it.
#pragma once

#include <cstdint>
#include <string>

#include "area/area_record.h"
#include "files/file_conventions.h"
#include "screen/spinner.h"
#include "screen/toolkit.h"

namespace af::maint {

struct CreationRequest {
    std::string sourceConfigPath;
    std::string sourceFileName;  // "SOURCE.CFG", for messages
    std::uint32_t sourceAreaOffset = 0;
    std::uint8_t selectedGroup = 1;  // 1..26 for A..Z
    std::uint8_t nameSource = 0;     // 0: first name text, 1: second
};

// One area definition of the source configuration.
inline constexpr std::size_t kSourceAreaDefSize = 190;

// Records go to the AreaFile in batches of at most this many. Room for a
// batch's entries is taken at the end of the AreaIndex before its records
// are written, and the entries follow once the records are on disk, so a
// full disk still takes them and no entry names a record that is not there.
// Each batch costs two flushes to disk; a power cut during one may leave its
// room behind as empty positions at the end of the index, so a batch is
// large, but not too large.
inline constexpr std::size_t kCreationBatchRecords = 4096;

// Leaves the GlobalRecord's Name and JAMbase as the last area made took them.
void CreateAreas(files::FileConventions& files, const CreationRequest& request, area::AreaRecord& globalRecord,
                 screen::Spinner& spinner);

}  // namespace af::maint
