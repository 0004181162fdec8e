#include "maint/area_board.h"

#include <algorithm>
#include <string_view>

#include "area/area_record.h"
#include "platform/little_endian.h"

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
    : entries_(entries), records_([&] {
          AreaFields fields;
          fields.AddAll(records.data(), records.size() / area::kAreaRecordSize);
          return fields;
      }()),
      recordCount_(records_.Count()), sharedWith_(records_.Memory()), sharers_(records_.Memory()) {
    FindSharedPaths();
}

AreaBoard::AreaBoard(std::vector<std::uint16_t> entries, std::unique_ptr<platform::LargePageArena> memory,
                     AreaFields records)
    : memory_(std::move(memory)), entries_(std::move(entries)), records_(std::move(records)),
      recordCount_(records_.Count()), sharedWith_(records_.Memory()), sharers_(records_.Memory()) {
    FindSharedPaths();
}

void AreaBoard::FindSharedPaths() {
    sharedWith_.assign(recordCount_ + 1, 0);
    sharers_.assign(recordCount_ + 1, 0);
    // The areas are the records the index names; a record named twice is
    // still one area. Each is taken at its first position.
    std::pmr::vector<std::uint32_t> firstPosition(recordCount_ + 1, 0, records_.Memory());
    std::pmr::vector<std::uint16_t> areas(records_.Memory());  // in the order of their first positions
    areas.reserve(recordCount_);
    for (std::uint32_t k = 0; k < entries_.size(); ++k) {
        const std::uint16_t r = entries_[k];
        if (r == 0 || r > recordCount_ || firstPosition[r] != 0) continue;
        firstPosition[r] = k + 1;
        if (!records_.JamBase(r).empty()) areas.push_back(r);
    }
    // Each first area of a path counts the others and notes the second
    // (in sharedWith_, until it is turned into the second's position).
    const std::pmr::vector<std::uint16_t> first = records_.FirstWithPath(areas);
    for (std::size_t a = 0; a < areas.size(); ++a)
        if (first[a] != areas[a] && sharers_[first[a]]++ == 0) sharedWith_[first[a]] = areas[a];
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const std::uint16_t r = areas[a], f = first[a];
        if (sharers_[f] == 0) continue;
        // The first area points at the second, every other one at the first.
        if (r == f) {
            sharedWith_[r] = firstPosition[sharedWith_[r]];
        } else {
            sharedWith_[r] = firstPosition[f];
            sharers_[r] = sharers_[f];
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
