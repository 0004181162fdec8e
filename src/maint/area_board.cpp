/*
 * Answers, for a position in the index, which record it names, what that area holds and which
 * other positions share its path or name the same record. Both constructors work out the sharing
 * and the repeated namings once, so Line only looks them up; Replace works out the sharing again
 * when a path changes. Positions and record numbers count from 1, and 0 means none. The free
 * functions tell where a pending insertion or removal would move a position.
 */
#include "maint/area_board.h"

#include <algorithm>
#include <utility>

#include "area/area_record.h"

namespace af::maint {

// Positions before the change, or past the last one, stay unmarked, so the subtraction below
// cannot wrap. Removing 3 at position 5 drops 5 to 7 and moves 8 and later up.
LineMark MarkOf(const PendingChange& change, std::uint32_t position, std::uint32_t positions) {
    if (change.count == 0 || position < change.position || position > positions) return LineMark::kNone;
    switch (change.kind) {
    case PendingChange::Kind::kInsert: return LineMark::kMovesDown;
    case PendingChange::Kind::kRemove:
        return position - change.position < change.count ? LineMark::kDropped : LineMark::kMovesUp;
    case PendingChange::Kind::kNone: break;
    }
    return LineMark::kNone;
}

// With that removal position 8 becomes 5; inserting 2 at position 5 makes 5 into 7. A dropped
// position gives 0.
std::uint32_t PositionAfter(const PendingChange& change, std::uint32_t position, std::uint32_t positions) {
    switch (MarkOf(change, position, positions)) {
    case LineMark::kMovesDown: return position + change.count;
    case LineMark::kMovesUp: return position - change.count;
    case LineMark::kDropped: return 0;
    case LineMark::kNone: break;
    }
    return position;
}

AreaBoard::AreaBoard(const std::vector<std::uint16_t>& entries, const std::vector<std::uint8_t>& records)
    : entries_(entries) {
    // The division leaves out a partial record at the end. The count must be set before the two
    // searches, which size their tables by it.
    records_.AddAll(records.data(), records.size() / area::kAreaRecordSize);
    recordCount_ = records_.Count();
    FindSharedPaths();
    FindSecondNamings();
}

AreaBoard::AreaBoard(std::vector<std::uint16_t> entries, AreaFields records)
    : entries_(std::move(entries)), records_(std::move(records)), recordCount_(records_.Count()) {
    FindSharedPaths();
    FindSecondNamings();
}

void AreaBoard::Replace(std::uint16_t record, const std::uint8_t* bytes) {
    if (record == 0 || record > recordCount_) return;
    // The stored path is compared before Set overwrites it. Line reads the other fields afresh,
    // and the repeated namings depend on the entries alone, so neither needs work here.
    const bool samePath = records_.JamBase(record) == AreaFields::StoredJamBase(bytes);
    records_.Set(record, bytes);
    if (samePath) return;
    sharing_.clear();
    FindSharedPaths();
}

void AreaBoard::FindSecondNamings() {
    // A count per record, then the positions of the few named more than once.
    std::vector<std::uint32_t> count(recordCount_ + 1, 0);
    bool any = false;
    for (const std::uint16_t r : entries_)
        if (r != 0 && r <= recordCount_ && ++count[r] == 2) any = true;
    if (!any) return;
    for (std::uint32_t k = 0; k < entries_.size(); ++k) {
        const std::uint16_t r = entries_[k];
        if (r == 0 || r > recordCount_ || count[r] < 2) continue;
        Namings& namings = namedTwice_[r];
        namings.count = count[r];
        // Only the first two positions are kept, whatever the count: a record named at 2, 5 and 9
        // keeps 2 and 5.
        if (namings.first == 0) namings.first = k + 1;
        else if (namings.second == 0) namings.second = k + 1;
    }
}

void AreaBoard::FindSharedPaths() {
    // The areas are the records the index names; a record named twice is
    // still one area. Each is taken at its first position.
    std::vector<bool> named(recordCount_ + 1, false);
    std::vector<std::uint16_t> areas;  // in the order of their first positions
    areas.reserve(std::min<std::size_t>(entries_.size(), recordCount_));
    for (const std::uint16_t r : entries_) {
        if (r == 0 || r > recordCount_ || named[r]) continue;
        named[r] = true;
        areas.push_back(r);
    }
    // Sized before the early return, because Line indexes it for every valid record even when no
    // path is shared.
    shared_.assign(recordCount_ + 1, false);
    const std::vector<std::vector<std::uint16_t>> groups = records_.SharedPaths(areas);
    if (groups.empty()) return;
    // Only the areas that share a path are kept apart: on most boards none.
    for (const std::vector<std::uint16_t>& group : groups)
        for (const std::uint16_t r : group) shared_[r] = true;
    std::unordered_map<std::uint16_t, std::uint32_t> firstPosition;
    for (std::uint32_t k = 0; k < entries_.size(); ++k)
        if (const std::uint16_t r = entries_[k]; r != 0 && r <= recordCount_ && shared_[r])
            firstPosition.try_emplace(r, k + 1);
    // The first area of a path points at the second, every other one at the first.
    for (const std::vector<std::uint16_t>& group : groups) {
        // Each group needs at least two areas, since the first one reads group[1]. In a group of
        // three, each area has 2 sharers.
        for (std::size_t a = 0; a < group.size(); ++a)
            sharing_[group[a]] = {firstPosition.at(group[a == 0 ? 1 : 0]), static_cast<std::uint32_t>(group.size() - 1)};
    }
}

AreaLine AreaBoard::Line(std::uint32_t position) const {
    AreaLine line;
    line.position = position;
    if (position == 0 || position > entries_.size()) return line;
    line.record = entries_[position - 1];
    if (line.record == 0) return line;
    // The entry names a record beyond those loaded, so no field may be read.
    if (line.record > recordCount_) {
        line.pastEnd = true;
        return line;
    }
    line.hasArea = true;
    line.name = records_.Name(line.record);
    line.jamBase = records_.JamBase(line.record);
    line.type = records_.Type(line.record);
    line.group = records_.Group(line.record);
    if (shared_[line.record]) {
        const Sharing& sharing = sharing_.at(line.record);
        line.sharedWith = sharing.with;
        line.sharers = sharing.sharers;
    }
    if (!namedTwice_.empty())
        if (const auto found = namedTwice_.find(line.record); found != namedTwice_.end()) {
            const Namings& namings = found->second;
            // For a record named at 2, 5 and 9, position 2 points at 5, while 5 and 9 point at 2,
            // each with 2 other namings.
            line.alsoNamedAt = position == namings.first ? namings.second : namings.first;
            line.otherNamings = namings.count - 1;
        }
    return line;
}

}  // namespace af::maint
