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

namespace {

// DOS names are the same in either case.
constexpr char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// FNV-1a over the folded bytes.
std::uint32_t FoldedHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<std::uint8_t>(Folded(c))) * 16777619u;
    return hash;
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (Folded(a[k]) != Folded(b[k])) return false;
    return true;
}

std::string_view StoredText(const std::uint8_t* record, std::size_t at, std::size_t capacity) {
    return {reinterpret_cast<const char*>(record + at + 1), std::min<std::size_t>(record[at], capacity)};
}

}  // namespace

void AreaFields::Add(const std::uint8_t* record) {
    const std::string_view name = StoredText(record, area::offset::kName, area::kNameCapacity);
    const std::string_view jamBase = StoredText(record, area::offset::kJAMbase, area::kJamBaseCapacity);
    Fields f;
    f.text = static_cast<std::uint32_t>(texts_.size());
    f.pathHash = FoldedHash(jamBase);
    f.group = platform::LittleWord(record + area::offset::kGroup);
    f.type = record[area::offset::kType];
    f.nameLength = static_cast<std::uint8_t>(name.size());
    f.jamBaseLength = static_cast<std::uint8_t>(jamBase.size());
    fields_.push_back(f);
    texts_.insert(texts_.end(), name.begin(), name.end());
    texts_.insert(texts_.end(), jamBase.begin(), jamBase.end());
}

void AreaFields::AddAll(const std::uint8_t* records, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) Add(records + k * area::kAreaRecordSize);
}

void AreaFields::Reserve(std::size_t records) {
    fields_.reserve(records);
    // Names and paths of a usual length; longer ones grow the buffer.
    texts_.reserve(records * 48);
}

std::string_view AreaFields::Name(std::uint32_t record) const {
    const Fields& f = fields_[record - 1];
    return {texts_.data() + f.text, f.nameLength};
}

std::string_view AreaFields::JamBase(std::uint32_t record) const {
    const Fields& f = fields_[record - 1];
    return {texts_.data() + f.text + f.nameLength, f.jamBaseLength};
}

AreaBoard::AreaBoard(std::vector<std::uint16_t> entries, const std::vector<std::uint8_t>& records)
    : AreaBoard(std::move(entries), [&] {
          AreaFields fields;
          fields.AddAll(records.data(), records.size() / area::kAreaRecordSize);
          return fields;
      }()) {}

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
    areas.reserve(recordCount_);
    for (std::uint32_t k = 0; k < entries_.size(); ++k) {
        const std::uint16_t r = entries_[k];
        if (r == 0 || r > recordCount_ || firstPosition[r] != 0) continue;
        firstPosition[r] = k + 1;
        if (!records_.JamBase(r).empty()) areas.push_back(r);
    }
    // The areas of one path, found through a hash table of the paths (open
    // addressing), in the order of their first positions: the first area,
    // the second, and how many there are.
    struct PathGroup {
        std::uint16_t first = 0, second = 0;
        std::uint32_t size = 0;
    };
    std::vector<PathGroup> groups;
    groups.reserve(areas.size());
    std::vector<std::uint32_t> groupOf(areas.size());
    std::size_t slots = 16;
    while (slots < 2 * areas.size()) slots *= 2;
    constexpr std::uint32_t kFree = UINT32_MAX;
    std::vector<std::uint32_t> table(slots, kFree);  // group numbers
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const std::uint16_t r = areas[a];
        const std::uint32_t hash = records_.PathHash(r);
        const std::string_view path = records_.JamBase(r);
        std::size_t slot = hash & (slots - 1);
        while (table[slot] != kFree) {
            const PathGroup& g = groups[table[slot]];
            if (records_.PathHash(g.first) == hash && SameFolded(records_.JamBase(g.first), path)) break;
            slot = (slot + 1) & (slots - 1);
        }
        if (table[slot] == kFree) {
            table[slot] = static_cast<std::uint32_t>(groups.size());
            groups.push_back({r, 0, 0});
        }
        PathGroup& g = groups[table[slot]];
        if (g.size++ == 1) g.second = r;
        groupOf[a] = table[slot];
    }
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const PathGroup& g = groups[groupOf[a]];
        if (g.size < 2) continue;
        const std::uint16_t r = areas[a];
        // The first area points at the second, every other one at the first.
        sharedWith_[r] = firstPosition[r == g.first ? g.second : g.first];
        sharers_[r] = g.size - 1;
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
