// The board check: AREAS.DAT, AREAS.IDX, AREAS.BAK and AREAFORG.SET held
// against each other and against the sizes their records have, the texts of
// the records against their capacities, and the board's directory searched
// for what killed changes left. Each finding names its kind, its file, the
// positions and records it concerns, and says itself in one line of text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maint/board_snapshot.h"

namespace af::maint {

// The kinds of finding; FindingKindName gives each its stable name.
enum class FindingKind {
    kMissingFile,     // missing_file: one of AREAS.DAT and AREAS.IDX without the other
    kPartialUnit,     // partial_unit: a size that is no whole number of records or positions
    kBeyondLimit,     // beyond_limit: more than 65535 records or positions
    kSettingsSize,    // settings_size: AREAFORG.SET not of one record
    kPastEnd,         // past_end: a position naming no record of AREAS.DAT
    kUnnamedRecords,  // unnamed_records: records no position names
    kNamedTwice,      // named_twice: a record named by several positions
    kSharedPath,      // shared_path: areas with one JAMbase path
    kEmptyJamBase,    // empty_jambase: an area without a JAMbase path
    kTextTooLong,     // text_too_long: a length past its text's capacity
    kTemporaryFile,   // temporary_file: what a stopped change left
};
// The kind's name for scripts, in snake_case; it never changes.
std::string FindingKindName(FindingKind kind);

struct Finding {
    FindingKind kind;
    std::string file;       // the board's name of the file; a temporary file's as on disk
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> records;
    std::string text;  // "FILE: what is wrong", in the board's character set

    friend bool operator==(const Finding&, const Finding&) = default;
};

// Nothing when the board is whole.
std::vector<Finding> CheckBoard(const BoardSnapshot& board);

}  // namespace af::maint
