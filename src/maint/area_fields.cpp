#include "maint/area_fields.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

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
    for (const auto& [at, capacity] : {std::pair{area::offset::kName, area::kNameCapacity},
                                       std::pair{area::offset::kOrigin, area::kOriginCapacity},
                                       std::pair{area::offset::kJAMbase, area::kJamBaseCapacity}})
        if (record[at] > capacity)
            longTexts_.push_back({Count() + 1, static_cast<std::uint8_t>(at), record[at]});
    const std::string_view name =
        kept_ == Texts::kNameAndPath ? StoredText(record, area::offset::kName, area::kNameCapacity) : "";
    const std::string_view jamBase = StoredText(record, area::offset::kJAMbase, area::kJamBaseCapacity);
    const auto nameAt = static_cast<std::uint32_t>(texts_.size());
    texts_ += name;
    texts_ += jamBase;
    fields_.push_back({nameAt, platform::LittleWord(record + area::offset::kGroup),
                       record[area::offset::kType], static_cast<std::uint8_t>(name.size()),
                       static_cast<std::uint8_t>(jamBase.size())});
}

std::string_view AreaFields::StoredJamBase(const std::uint8_t* record) {
    return StoredText(record, area::offset::kJAMbase, area::kJamBaseCapacity);
}

void AreaFields::Set(std::uint32_t record, const std::uint8_t* bytes) {
    // The record's texts go to the end of the others; the old ones stay
    // unused, a few bytes for each record changed while the list is open.
    AreaFields one(kept_);
    one.Add(bytes);
    Fields fields = one.fields_.front();
    fields.name += static_cast<std::uint32_t>(texts_.size());
    texts_ += one.texts_;
    fields_[record - 1] = fields;
    std::erase_if(longTexts_, [record](const LongText& text) { return text.record == record; });
    for (LongText text : one.longTexts_) {
        text.record = record;
        const auto at = std::find_if(longTexts_.begin(), longTexts_.end(),
                                     [record](const LongText& other) { return other.record > record; });
        longTexts_.insert(at, text);
    }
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
    // of 4 bytes, as every page of a full board's table is touched.
    struct Slot {
        std::uint16_t first = 0;  // 0: the slot is free
        std::uint16_t check = 0;  // the top of the path's hash, sparing most comparisons
    };
    std::size_t slots = 1;
    while (slots < 2 * records.size()) slots *= 2;
    std::vector<Slot> table(slots);
    std::vector<std::vector<std::uint16_t>> groups;
    std::unordered_map<std::uint16_t, std::size_t> groupOf;  // by the group's first record
    std::string folded;  // reused: the fold allocates nothing per path
    for (const std::uint16_t r : records) {
        const std::string_view path = JamBase(r);
        if (path.empty()) continue;
        folded.assign(path);
        for (char& c : folded) c = platform::UpperAscii(c);
        const std::uint64_t hash = std::hash<std::string_view>{}(folded);
        const auto check = static_cast<std::uint16_t>(hash >> 48);
        std::size_t at = hash & (slots - 1);
        while (table[at].first != 0 &&
               (table[at].check != check || !platform::SameIgnoringAsciiCase(JamBase(table[at].first), path)))
            at = (at + 1) & (slots - 1);
        if (table[at].first == 0) {
            table[at] = {r, check};
            continue;
        }
        const std::uint16_t first = table[at].first;
        if (first == r) continue;  // a record listed twice is one area
        const auto [group, isNew] = groupOf.try_emplace(first, groups.size());
        if (isNew) groups.push_back({first});
        groups[group->second].push_back(r);
    }
    return groups;
}

}  // namespace af::maint
