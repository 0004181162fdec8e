#include "maint/area_fields.h"

#include <algorithm>
#include <unordered_map>

#include "area/area_record.h"
#include "platform/ascii_case.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// Paths as DOS compares them, either case the same: hashed and compared
// through the one rule for letters without case.
struct FoldedHash {
    std::size_t operator()(std::string_view path) const {
        std::size_t hash = 14695981039346656037u;  // FNV-1a
        for (const char c : path) hash = (hash ^ static_cast<unsigned char>(platform::UpperAscii(c))) * 1099511628211u;
        return hash;
    }
};
struct SameFolded {
    bool operator()(std::string_view a, std::string_view b) const { return platform::SameIgnoringAsciiCase(a, b); }
};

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
    // The first of the records with each path.
    std::unordered_map<std::string_view, std::uint16_t, FoldedHash, SameFolded> firstWithPath;
    firstWithPath.reserve(records.size());
    std::vector<std::vector<std::uint16_t>> groups;
    std::unordered_map<std::uint16_t, std::size_t> groupOf;  // by the group's first record
    for (const std::uint16_t r : records) {
        if (JamBase(r).empty()) continue;
        const std::uint16_t first = firstWithPath.try_emplace(JamBase(r), r).first->second;
        if (first == r) continue;
        const auto [group, isNew] = groupOf.try_emplace(first, groups.size());
        if (isNew) groups.push_back({first});
        groups[group->second].push_back(r);
    }
    return groups;
}

}  // namespace af::maint
