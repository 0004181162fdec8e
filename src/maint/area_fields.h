// The fields of the AreaFile's records that the area list and the board
// check look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace af::maint {

// The fields of the AreaFile's records that the list shows, kept apart
// from the rest of each record: a full board keeps a few bytes per area
// rather than its 224, the texts back to back in one string.
class AreaFields {
public:
    // Which texts are kept: the board check looks at the paths alone.
    enum class Texts { kNameAndPath, kPathOnly };
    explicit AreaFields(Texts kept = Texts::kNameAndPath) : kept_(kept) {}

    // One whole 224-byte record, as the next record number.
    void Add(const std::uint8_t* record);
    // `count` whole records back to back.
    void AddAll(const std::uint8_t* records, std::size_t count);
    // Record number 1 .. Count() as the whole 224-byte record now says.
    void Set(std::uint32_t record, const std::uint8_t* bytes);
    // The JAMbase a whole record stores, as kept.
    static std::string_view StoredJamBase(const std::uint8_t* record);
    // Room for `records` more, their texts at their longest: what is not
    // written is never touched.
    void Reserve(std::size_t records);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(fields_.size()); }
    // Record number 1 .. Count(); the name is empty where only paths are kept.
    std::string_view Name(std::uint32_t record) const {
        const Fields& f = fields_[record - 1];
        return std::string_view(texts_).substr(f.name, f.nameLength);
    }
    std::string_view JamBase(std::uint32_t record) const {
        const Fields& f = fields_[record - 1];
        return std::string_view(texts_).substr(f.name + f.nameLength, f.jamBaseLength);
    }
    std::uint8_t Type(std::uint32_t record) const { return fields_[record - 1].type; }
    std::uint16_t Group(std::uint32_t record) const { return fields_[record - 1].group; }

    // The records among `records` that share their JAMbase with another one
    // of them, as DOS compares paths (either case the same): one group per
    // path, in no order, each group in the order of `records`. A record
    // without a JAMbase shares nothing.
    std::vector<std::vector<std::uint16_t>> SharedPaths(std::span<const std::uint16_t> records) const;

    // A text whose length byte says more than its capacity holds (the
    // texts above keep their first `capacity` characters): rare, so kept
    // apart, in the order of the records.
    struct LongText {
        std::uint32_t record;
        std::uint8_t at;      // the offset of its length byte in the record
        std::uint8_t length;  // as the length byte says
    };
    const std::vector<LongText>& LongTexts() const { return longTexts_; }

private:
    struct Fields {
        std::uint32_t name;  // where the name starts in texts_, the JAMbase right after it
        std::uint16_t group;
        std::uint8_t type, nameLength, jamBaseLength;
    };
    Texts kept_;
    std::vector<Fields> fields_;
    std::string texts_;
    std::vector<LongText> longTexts_;
};

}  // namespace af::maint
