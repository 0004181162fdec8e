// The fields of the AreaFile's records that the area list and the board
// check look at, each record's texts viewed in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace af::maint {

// The fields of the AreaFile's records that the list shows, kept apart
// from the rest of each record: a full board keeps a few bytes per area
// rather than its 224.
class AreaFields {
public:
    // Which texts are kept: the board check looks at the paths alone.
    enum class Texts { kNameAndPath, kPathOnly };
    explicit AreaFields(Texts kept = Texts::kNameAndPath,
                        std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : kept_(kept), fields_(memory), texts_(nullptr, TextsDeleter{memory, 0}) {}
    // Moved, the fields keep their memory; assigned, they would be copied
    // into the memory of the fields assigned to, so they are not.
    AreaFields(AreaFields&&) = default;
    AreaFields& operator=(AreaFields&&) = delete;

    // What a record's fields and texts take at most.
    static constexpr std::size_t kMostBytesPerRecord = 16 + 100;

    // One whole 224-byte record, as the next record number.
    void Add(const std::uint8_t* record);
    // `count` whole records back to back.
    void AddAll(const std::uint8_t* records, std::size_t count);
    void Reserve(std::size_t records);

    std::uint32_t Count() const { return static_cast<std::uint32_t>(fields_.size()); }
    // Record number 1 .. Count(); the name is empty where only paths are kept.
    std::string_view Name(std::uint32_t record) const {
        const Fields& f = fields_[record - 1];
        return {texts_.get() + f.text, f.nameLength};
    }
    std::string_view JamBase(std::uint32_t record) const {
        const Fields& f = fields_[record - 1];
        return {texts_.get() + f.text + f.nameLength, f.jamBaseLength};
    }
    std::uint8_t Type(std::uint32_t record) const { return fields_[record - 1].type; }
    std::uint16_t Group(std::uint32_t record) const { return fields_[record - 1].group; }
    // A hash of the JAMbase as DOS compares names (either case the same).
    std::uint32_t PathHash(std::uint32_t record) const { return fields_[record - 1].pathHash; }

    // For each of `records` (distinct, none without a JAMbase), the first of
    // them with its path, found through a hash table: itself when no record
    // before it has the path.
    // Its memory comes from where the fields' does.
    std::pmr::vector<std::uint16_t> FirstWithPath(std::span<const std::uint16_t> records) const;

    std::pmr::memory_resource* Memory() const { return fields_.get_allocator().resource(); }

private:
    struct Fields {
        std::uint32_t text;  // where the name and then the JAMbase start in texts_
        std::uint32_t pathHash;
        std::uint16_t group;
        std::uint8_t type, nameLength, jamBaseLength;
    };
    Texts kept_;
    std::pmr::vector<Fields> fields_;
    // Room for at least one more record's texts at their longest.
    void MakeRoom();
    void Grow(std::size_t room);

    // The names and paths back to back; only what was written of the room
    // is ever touched, so a room made for a full board costs little more
    // than the texts it holds.
    struct TextsDeleter {
        std::pmr::memory_resource* memory;
        std::size_t bytes;
        void operator()(char* texts) const { memory->deallocate(texts, bytes, 1); }
    };
    std::unique_ptr<char[], TextsDeleter> texts_;
    std::size_t textsUsed_ = 0, textsRoom_ = 0;
};

}  // namespace af::maint
