#include "maint/area_fields.h"

#include <algorithm>
#include <functional>

#include "area/area_record.h"
#include "platform/ascii_case.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

std::string_view StoredText(const std::uint8_t* record, std::size_t at, std::size_t capacity) {
    return {reinterpret_cast<const char*>(record + at + 1), std::min<std::size_t>(record[at], capacity)};
}

}  // namespace

void AreaFields::Add(const std::uint8_t* record) {
    const std::string_view name =
        kept_ == Texts::kNameAndPath ? StoredText(record, area::offset::kName, area::kNameCapacity) : "";
    const std::string_view jamBase = StoredText(record, area::offset::kJAMbase, area::kJamBaseCapacity);
    const auto nameAt = static_cast<std::uint32_t>(texts_.size());
    texts_ += name;
    const auto jamBaseAt = static_cast<std::uint32_t>(texts_.size());
    texts_ += jamBase;
    fields_.push_back({nameAt, jamBaseAt, platform::LittleWord(record + area::offset::kGroup),
                       record[area::offset::kType], static_cast<std::uint8_t>(name.size()),
                       static_cast<std::uint8_t>(jamBase.size())});
}

void AreaFields::Reserve(std::size_t records) {
    fields_.reserve(fields_.size() + records);
    texts_.reserve(texts_.size() + records * (area::kNameCapacity + area::kJamBaseCapacity));
}

void AreaFields::AddAll(const std::uint8_t* records, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) Add(records + k * area::kAreaRecordSize);
}

std::vector<std::vector<std::uint16_t>> AreaFields::SharedPaths(std::span<const std::uint16_t> records) const {
    // The first record of each path, found through a table of open
    // addressing in one vector (twice as many slots as records, so that
    // probes stay short): no node per record to make and free, and slots
    // of 8 bytes, as a full board's table is touched at random.
    struct Slot {
        std::uint32_t hash = 0;   // the high half of the path's hash
        std::uint16_t first = 0;  // 0: the slot is free
        std::uint16_t group = 0;  // 1 + the index of the path's group; 0: none yet
    };
    std::size_t slots = 1;
    while (slots < 2 * records.size()) slots *= 2;
    std::vector<Slot> table(slots);
    std::vector<std::vector<std::uint16_t>> groups;
    std::string folded;  // reused: the fold allocates nothing per path
    for (const std::uint16_t r : records) {
        const std::string_view path = JamBase(r);
        if (path.empty()) continue;
        folded.assign(path);
        for (char& c : folded) c = platform::UpperAscii(c);
        const std::uint64_t hash = std::hash<std::string_view>{}(folded);
        const auto check = static_cast<std::uint32_t>(hash >> 32);
        std::size_t at = hash & (slots - 1);
        while (table[at].first != 0 &&
               (table[at].hash != check || !platform::SameIgnoringAsciiCase(JamBase(table[at].first), path)))
            at = (at + 1) & (slots - 1);
        Slot& slot = table[at];
        if (slot.first == 0) {
            slot = {check, r, 0};
            continue;
        }
        if (slot.first == r) continue;  // a record listed twice is one area
        if (slot.group == 0) {
            groups.push_back({slot.first});
            slot.group = static_cast<std::uint16_t>(groups.size());  // at most half the records
        }
        groups[slot.group - 1].push_back(r);
    }
    return groups;
}

}  // namespace af::maint
