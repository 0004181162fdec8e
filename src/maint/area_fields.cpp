#include "maint/area_fields.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "area/area_record.h"
#include "platform/ascii_case.h"
#include "platform/little_endian.h"

namespace af::maint {
namespace {

// DOS names are the same in either case.
constexpr char Folded(char c) { return platform::UpperAscii(c); }

// Eight bytes at once with 'a'..'z' made 'A'..'Z': a byte whose low seven
// bits lie from 'a' to 'z' and whose top bit is clear loses 0x20.
std::uint64_t FoldedWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low7 = w & (0x7F * kOnes);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
    const std::uint64_t lower = fromA & ~pastZ & ~w & (0x80 * kOnes);
    return w ^ (lower >> 2);
}

// A hash of the folded bytes, eight at a time: a path is hashed for every
// record of the board. The bytes are read in whole words, so that the last
// word's bytes past `length` must be readable too (they are masked off).
std::uint32_t FoldedHash(const std::uint8_t* text, std::size_t length) {
    std::uint64_t hash = length;
    for (std::size_t at = 0; at < length; at += 8) {
        std::uint64_t w;
        std::memcpy(&w, text + at, sizeof w);
        if (const std::size_t left = length - at; left < 8) {
            const std::uint64_t kept = (std::uint64_t{1} << (8 * left)) - 1;
            w &= std::endian::native == std::endian::little ? kept : ~(~std::uint64_t{0} >> (8 * left));
        }
        hash = (hash ^ FoldedWord(w)) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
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

namespace {

constexpr std::size_t kMostTexts = area::kNameCapacity + area::kJamBaseCapacity;

}  // namespace

void AreaFields::Add(const std::uint8_t* record) {
    static_assert(sizeof(Fields) + kMostTexts <= kMostBytesPerRecord);
    const std::string_view name =
        kept_ == Texts::kPathOnly ? std::string_view() : StoredText(record, area::offset::kName, area::kNameCapacity);
    const std::string_view jamBase = StoredText(record, area::offset::kJAMbase, area::kJamBaseCapacity);
    Fields f;
    f.text = static_cast<std::uint32_t>(textsUsed_);
    // The JAMbase's words end within the record: its 60 bytes from offset 146.
    static_assert(area::offset::kJAMbase + 1 + (area::kJamBaseCapacity + 7) / 8 * 8 <= area::kAreaRecordSize);
    f.pathHash = FoldedHash(record + area::offset::kJAMbase + 1, jamBase.size());
    f.group = platform::LittleWord(record + area::offset::kGroup);
    f.type = record[area::offset::kType];
    f.nameLength = static_cast<std::uint8_t>(name.size());
    f.jamBaseLength = static_cast<std::uint8_t>(jamBase.size());
    fields_.push_back(f);
    // Each text is copied at its capacity, a fixed size the compiler copies
    // without a loop, and the next one written over what lies past its end.
    if (textsRoom_ - textsUsed_ < kMostTexts) MakeRoom();
    char* at = texts_.get() + textsUsed_;
    if (kept_ != Texts::kPathOnly) {
        std::memcpy(at, record + area::offset::kName + 1, area::kNameCapacity);
        at += name.size();
    }
    std::memcpy(at, record + area::offset::kJAMbase + 1, area::kJamBaseCapacity);
    textsUsed_ += name.size() + jamBase.size();
}

void AreaFields::MakeRoom() { Grow(std::max(2 * textsRoom_, textsUsed_ + 64 * kMostTexts)); }

void AreaFields::Grow(std::size_t room) {
    std::pmr::memory_resource* const memory = texts_.get_deleter().memory;
    std::unique_ptr<char[], TextsDeleter> texts(static_cast<char*>(memory->allocate(room, 1)),
                                                TextsDeleter{memory, room});
    if (textsUsed_ > 0) std::memcpy(texts.get(), texts_.get(), textsUsed_);
    texts_ = std::move(texts);
    textsRoom_ = room;
}

void AreaFields::AddAll(const std::uint8_t* records, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) Add(records + k * area::kAreaRecordSize);
}

void AreaFields::Reserve(std::size_t records) {
    fields_.reserve(records);
    // Room for every text at its longest: the pages past what is written
    // are never touched.
    if (textsUsed_ + records * kMostTexts > textsRoom_) Grow(textsUsed_ + records * kMostTexts);
}

std::pmr::vector<std::uint16_t> AreaFields::FirstWithPath(std::span<const std::uint16_t> records) const {
    std::pmr::vector<std::uint16_t> first(records.size(), Memory());
    // Open addressing, at most half full. A slot holds the top half of the
    // path's hash beside the first record of the path (record numbers fit
    // 16 bits and start at 1; 0 is a free slot): most other paths are passed
    // over without a look at their records, and the table of a full board
    // stays small.
    std::size_t slots = 16;
    while (slots < 2 * records.size()) slots *= 2;
    const std::size_t mask = slots - 1;
    std::pmr::vector<std::uint32_t> table(slots, 0, Memory());
    // The slots are wanted in no order: each is fetched a few records ahead.
    constexpr std::size_t kAhead = 32;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (k + kAhead < records.size()) __builtin_prefetch(&table[PathHash(records[k + kAhead]) & mask]);
        const std::uint16_t r = records[k];
        const std::uint32_t hash = PathHash(r);
        const std::uint32_t tag = hash >> 16;
        const std::string_view path = JamBase(r);
        std::size_t slot = hash & mask;
        for (; table[slot] != 0; slot = (slot + 1) & mask)
            if (table[slot] >> 16 == tag && SameFolded(JamBase(table[slot] & 0xFFFF), path)) break;
        if (table[slot] == 0) table[slot] = tag << 16 | r;
        first[k] = static_cast<std::uint16_t>(table[slot] & 0xFFFF);
    }
    return first;
}

}  // namespace af::maint
