/*
 * Turns the bytes of the source configuration into values. SourceReader takes the header and the
 * group names from the open file, in the order the caller seeks and reads; the Definition
 * functions instead work on one area definition already in memory and touch no file. A failed seek
 * or read goes through Check at once, so the values returned need no second test.
 */
#include "files/source_layout.h"

#include "platform/little_endian.h"
#include "screen/text_helpers.h"

namespace af::files {

void SourceReader::Seek(std::uint32_t offset) {
    file_.Seek(offset);
    files_.Check(SeekFailureText(), fileName_);
}

void SourceReader::Read(std::uint8_t* bytes, std::size_t count) {
    file_.Read(bytes, count);
    files_.Check(ReadFailureText(), fileName_);
}

std::uint8_t SourceReader::Byte() {
    std::uint8_t b = 0;
    Read(&b, 1);
    return b;
}

std::uint16_t SourceReader::Word() {
    std::uint8_t b[2] = {};
    Read(b, 2);
    return platform::LittleWord(b);
}

std::uint32_t SourceReader::Long() {
    std::uint8_t b[4] = {};
    Read(b, 4);
    return platform::LittleLong(b);
}

std::optional<SourceHeader> ReadSourceHeader(SourceReader& reader) {
    using namespace source_layout;
    reader.Seek(kVersion);
    if (reader.Word() != kFormatVersion) return std::nullopt;
    SourceHeader header;
    reader.Seek(kTableCount);
    header.tableCount = reader.Word();
    reader.Seek(kTableRecordSize);
    header.tableRecordSize = reader.Word();
    reader.Seek(kBlockAreaLength);
    header.blockAreaLength = reader.Long();
    return header;
}

// Reads all 36 bytes even after a NUL, so the reader ends at the next field. "AB", a blank, then
// NULs gives "AB": the NULs must go first for the blank to be last.
std::string ReadGroupName(SourceReader& reader) {
    std::string name;
    for (std::size_t i = 0; i < source_layout::kGroupNameSize; ++i) {
        const std::uint8_t b = reader.Byte();
        if (b != 0) name += static_cast<char>(b);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

namespace {

// A text field up to its first NUL; the whole field when it has none.
std::string_view TextField(const std::uint8_t* def, std::size_t at, std::size_t size) {
    // The view points into def, so it is good only as long as those bytes are.
    const std::string_view field(reinterpret_cast<const char*>(def) + at, size);
    return field.substr(0, field.find('\0'));
}

}  // namespace

std::uint16_t DefinitionKind(const std::uint8_t* def) {
    return screen::BitField(1, 4, platform::LittleWord(def + source_layout::area_def::kKindWord));
}

// A group word of 0x0200 gives 2, which is C.
std::uint16_t DefinitionGroup(const std::uint8_t* def) {
    return screen::BitField(9, 8, platform::LittleWord(def + source_layout::area_def::kGroupWord));
}

std::string_view DefinitionName(const std::uint8_t* def, bool second) {
    using namespace source_layout::area_def;
    return TextField(def, second ? kSecondName : kFirstName, kNameSize);
}

std::string_view DefinitionPath(const std::uint8_t* def) {
    using namespace source_layout::area_def;
    return TextField(def, kPath, kPathSize);
}

}  // namespace af::files
