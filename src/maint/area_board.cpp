#include "maint/area_board.h"

#include <algorithm>
#include <string_view>

#include "area/area_record.h"
#include "platform/little_endian.h"
#include "screen/text_helpers.h"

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

AreaBoard::AreaBoard(std::vector<std::uint16_t> entries, std::vector<std::uint8_t> records)
    : entries_(std::move(entries)),
      records_(std::move(records)),
      recordCount_(static_cast<std::uint32_t>(records_.size() / area::kAreaRecordSize)) {
    FindSharedPaths();
}

namespace {

// The JAMbase as the board's file system compares names: DOS names are the
// same in either case. Empty for a record that has none.
std::string PathKey(const std::uint8_t* record) {
    const std::size_t length = std::min<std::size_t>(record[area::offset::kJAMbase], area::kJamBaseCapacity);
    return screen::UpperCase(
        std::string_view(reinterpret_cast<const char*>(record + area::offset::kJAMbase + 1), length));
}

}  // namespace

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
    // Sorted by path, the areas of one path stand together, in the order
    // of their first positions.
    struct AreaPath {
        std::string key;
        std::uint16_t record;
    };
    std::vector<AreaPath> paths;
    paths.reserve(areas.size());
    for (std::uint16_t r : areas) {
        std::string key = PathKey(records_.data() + std::size_t{r - 1u} * area::kAreaRecordSize);
        if (!key.empty()) paths.push_back({std::move(key), r});
    }
    std::stable_sort(paths.begin(), paths.end(), [](const AreaPath& a, const AreaPath& b) { return a.key < b.key; });
    for (std::size_t first = 0, end = 0; first < paths.size(); first = end) {
        end = first + 1;
        while (end < paths.size() && paths[end].key == paths[first].key) ++end;
        const auto others = static_cast<std::uint32_t>(end - first - 1);
        if (others == 0) continue;
        // The first area points at the second, every other one at the first.
        sharedWith_[paths[first].record] = firstPosition[paths[first + 1].record];
        for (std::size_t i = first + 1; i < end; ++i) sharedWith_[paths[i].record] = firstPosition[paths[first].record];
        for (std::size_t i = first; i < end; ++i) sharers_[paths[i].record] = others;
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
    area::AreaRecord record;
    const auto* bytes = records_.data() + std::size_t{line.record - 1u} * area::kAreaRecordSize;
    std::copy(bytes, bytes + area::kAreaRecordSize, record.Raw().begin());
    line.hasArea = true;
    line.name = record.Name();
    line.jamBase = record.JAMbase();
    line.type = record.Byte(area::offset::kType);
    line.group = record.Word(area::offset::kGroup);
    line.sharedWith = sharedWith_[line.record];
    line.sharers = sharers_[line.record];
    return line;
}

}  // namespace af::maint
