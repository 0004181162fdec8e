// The board's numbering as the area list shows it: each position of the
// AreaIndex with the AreaRecord it names, what is wrong with it, and what the
// F10 of an index dialog would do to it.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maint/area_fields.h"

namespace af::maint {

// What F10 of the dialog the list was opened from would do.
struct PendingChange {
    enum class Kind { kNone, kInsert, kRemove };
    Kind kind = Kind::kNone;
    // Insert: the empty positions go in before P (E + 1 appends them).
    // Remove: the first position removed.
    std::uint32_t position = 1;
    std::uint16_t count = 0;  // N
};

// How F10 would change one position.
enum class LineMark {
    kNone,
    kMovesDown,  // insert: the position's area moves N positions on
    kDropped,    // remove: the position goes
    kMovesUp,    // remove: the position's area moves N positions back
};

// `positions`: the entries the AreaIndex has now.
LineMark MarkOf(const PendingChange& change, std::uint32_t position, std::uint32_t positions);
// The position the line will have after F10: the same one for a line that
// stays, 0 for one that goes.
std::uint32_t PositionAfter(const PendingChange& change, std::uint32_t position, std::uint32_t positions);

// One position as the list shows it.
struct AreaLine {
    std::uint32_t position = 0;
    std::uint16_t record = 0;  // 0: the position is empty
    // The position names a record beyond the end of the AreaFile.
    bool pastEnd = false;
    // Another area (another record named by the index) has the same JAMbase:
    // the first position naming one of them, and how many there are.
    std::uint32_t sharedWith = 0;
    std::uint32_t sharers = 0;
    // Other positions name the same record: the first other one, and how
    // many others there are.
    std::uint32_t alsoNamedAt = 0;
    std::uint32_t otherNamings = 0;
    // The area's fields, when its record is there; the texts as stored,
    // viewed in the board, which must outlive the line.
    bool hasArea = false;
    std::string_view name;
    std::string_view jamBase;
    std::uint8_t type = 0;
    std::uint16_t group = 0;
};

class AreaBoard {
public:
    AreaBoard() = default;
    // `entries`: the record number of each position (0 for an empty one);
    // `records`: the AreaFile's whole 224-byte records, back to back.
    AreaBoard(const std::vector<std::uint16_t>& entries, const std::vector<std::uint8_t>& records);
    AreaBoard(std::vector<std::uint16_t> entries, AreaFields records);

    std::uint32_t Positions() const { return static_cast<std::uint32_t>(entries_.size()); }
    std::uint32_t Records() const { return recordCount_; }
    // Position 1 .. Positions().
    AreaLine Line(std::uint32_t position) const;
    // Record 1 .. Records() as it is now: what the list shows of it, and
    // what the other areas share with it, follow.
    void Replace(std::uint16_t record, const std::uint8_t* bytes);

private:
    void FindSharedPaths();
    void FindSecondNamings();

    std::vector<std::uint16_t> entries_;
    AreaFields records_;
    std::uint32_t recordCount_ = 0;
    // Per record number (index 0 unused): whether another area has the
    // same JAMbase; for those that do, the first position of another such
    // area and the number of them.
    struct Sharing {
        std::uint32_t with = 0, sharers = 0;
    };
    std::vector<bool> shared_;
    std::unordered_map<std::uint16_t, Sharing> sharing_;
    // Per record number named by more than one position: its first two
    // positions and the number of positions naming it.
    struct Namings {
        std::uint32_t first = 0, second = 0, count = 0;
    };
    std::unordered_map<std::uint16_t, Namings> namedTwice_;
};

}  // namespace af::maint
