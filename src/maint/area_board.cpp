#include "maint/area_board.h"

#include <utility>

#include "area/area_record.h"

namespace af::maint {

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

AreaBoard::AreaBoard(const std::vector<std::uint16_t>& entries, const std::vector<std::uint8_t>& records)
    : entries_(entries) {
    records_.AddAll(records.data(), records.size() / area::kAreaRecordSize);
    recordCount_ = records_.Count();
    FindSharedPaths();
}

AreaBoard::AreaBoard(std::vector<std::uint16_t> entries, AreaFields records)
    : entries_(std::move(entries)), records_(std::move(records)), recordCount_(records_.Count()) {
    FindSharedPaths();
}

void AreaBoard::FindSharedPaths() {
    sharedWith_.assign(recordCount_ + 1, 0);
    sharers_.assign(recordCount_ + 1, 0);
    // The areas are the records the index names; a record named twice is
    // still one area. Each is taken at its first position.
    std::vector<std::uint32_t> firstPosition(recordCount_ + 1, 0);
    std::vector<std::uint16_t> areas;  // in the order of their first positions
    for (std::uint32_t k = 0; k < entries_.size(); ++k) {
        const std::uint16_t r = entries_[k];
        if (r == 0 || r > recordCount_ || firstPosition[r] != 0) continue;
        firstPosition[r] = k + 1;
        areas.push_back(r);
    }
    // The first area of a path points at the second, every other one at the first.
    for (const std::vector<std::uint16_t>& group : records_.SharedPaths(areas)) {
        for (std::size_t a = 0; a < group.size(); ++a) {
            sharedWith_[group[a]] = firstPosition[group[a == 0 ? 1 : 0]];
            sharers_[group[a]] = static_cast<std::uint16_t>(group.size() - 1);
        }
    }
}

AreaLine AreaBoard::Line(std::uint32_t position) const {
    AreaLine line;
    line.position = position;
    if (position == 0 || position > entries_.size()) return line;
    line.record = entries_[position - 1];
    if (line.record == 0) return line;
    if (line.record > recordCount_) {
        line.pastEnd = true;
        return line;
    }
    line.hasArea = true;
    line.name = records_.Name(line.record);
    line.jamBase = records_.JamBase(line.record);
    line.type = records_.Type(line.record);
    line.group = records_.Group(line.record);
    line.sharedWith = sharedWith_[line.record];
    line.sharers = sharers_[line.record];
    return line;
}

}  // namespace af::maint
