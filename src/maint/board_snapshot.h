// The board's four files as they stand, each read whole in one pass, for the
// commands that look at all of them at once (the area list, the board check,
// creation that passes over areas already there). Never creates or changes
// a file: a missing one is reported as missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "files/outcome.h"
#include "maint/area_fields.h"

namespace af::maint {

struct FileImage {
    std::string name;
    bool present = false;
    std::uint64_t size = 0;           // in bytes
    // The first `size` bytes, at most kMostBytes of them; none for AREAS.DAT,
    // whose records leave only their fields.
    std::vector<std::uint8_t> bytes;
};

struct BoardSnapshot {
    FileImage areaFile, areaIndex, backup, settings;
    // The paths of AREAS.DAT's whole records, as far as kMostBytes reach.
    AreaFields areas{AreaFields::Texts::kPathOnly};
    // The temporary files of the board's changes in its directory, as named
    // on disk, in the order of their names (read with all files only).
    std::vector<std::string> temporaries;

    // AREAS.IDX's whole entries (a last odd byte is none).
    std::vector<std::uint16_t> Entries() const;
    std::vector<std::uint16_t> BackupEntries() const;
    // Whole records of AREAS.DAT.
    std::uint64_t Records() const;
};

// Which files to read besides AREAS.DAT and AREAS.IDX.
enum class SnapshotScope { kAreaFiles, kAllFiles };

// The files as read; none, with the refusal that says why, when a file is
// there but cannot be opened. A failed read is fatal, as everywhere.
struct ReadSnapshot {
    std::optional<BoardSnapshot> board;
    files::Outcome refusal;
};
ReadSnapshot ReadBoardSnapshot(files::FileConventions& files, SnapshotScope scope);

}  // namespace af::maint
