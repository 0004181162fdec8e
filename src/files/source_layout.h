// The layout of the source configuration, in one place: where the header's
// fields stand, the tagged blocks behind it with the group names, and the
// fields of an area definition; with the one reader of them that start-up
// and area creation share, so the two always agree on the version, on where
// the area definitions begin and on what each holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/record_files.h"
#include "files/file_conventions.h"

namespace af::files {

namespace source_layout {
// The header: its fields' offsets.
inline constexpr std::uint32_t kVersion = 0;
inline constexpr std::uint32_t kTableCount = 6;
inline constexpr std::uint32_t kTableRecordSize = 4638;
inline constexpr std::uint32_t kBlockAreaLength = 4640;
inline constexpr std::uint32_t kBlockArea = 4644;  // the header ends here
inline constexpr std::uint16_t kFormatVersion = 6;

// The block area: tagged blocks, each a 16-bit tag and a 32-bit length
// before its data. The group names are one block: 26 fields of 36 bytes.
inline constexpr std::uint32_t kBlockHeaderSize = 6;
inline constexpr std::uint16_t kGroupNamesTag = 12;
inline constexpr std::size_t kGroupCount = 26;
inline constexpr std::size_t kGroupNameSize = 36;

// The area definitions, from N x S + L behind the header to the end of the
// file: each of this size, with these fields.
inline constexpr std::size_t kAreaDefSize = 190;
namespace area_def {
inline constexpr std::size_t kFirstName = 0;  // a text of kNameSize bytes
inline constexpr std::size_t kGroupWord = 60;
inline constexpr std::size_t kKindWord = 62;
inline constexpr std::size_t kPath = 82;        // a text of kPathSize bytes
inline constexpr std::size_t kSecondName = 138;  // a text of kNameSize bytes
inline constexpr std::size_t kNameSize = 52;
inline constexpr std::size_t kPathSize = 56;
}  // namespace area_def
// The kind of a definition that is a message area.
inline constexpr std::uint16_t kAreaKind = 3;
}  // namespace source_layout

// The open source configuration (record size 1), read field by field: each
// field in one read, little-endian; every seek and read is checked at once
// and a failure ends the run with the file's name.
class SourceReader {
public:
    SourceReader(FileConventions& files, board::RecordFile& file, std::string fileName)
        : files_(files), file_(file), fileName_(std::move(fileName)) {}

    void Seek(std::uint32_t offset);
    std::uint8_t Byte();
    std::uint16_t Word();
    std::uint32_t Long();

private:
    void Read(std::uint8_t* bytes, std::size_t count);

    FileConventions& files_;
    board::RecordFile& file_;
    std::string fileName_;
};

// N, S and L as the header holds them.
struct SourceHeader {
    std::uint16_t tableCount = 0;       // N
    std::uint16_t tableRecordSize = 0;  // S
    std::uint32_t blockAreaLength = 0;  // L, all 32 bits

    // N x S + L, unwrapped: how far behind the header the definitions begin.
    std::uint64_t DefinitionsBehindHeader() const {
        return std::uint64_t{tableCount} * tableRecordSize + blockAreaLength;
    }
};

// Reads the version and, when it is the one this program knows, N, S and L;
// nothing for a file of any other version (whose other fields stay unread).
std::optional<SourceHeader> ReadSourceHeader(SourceReader& reader);

// One group's name field, read where the reader stands, a byte at a time:
// NULs dropped wherever they stand, blanks cut from the end. Empty for a
// group without a name.
std::string ReadGroupName(SourceReader& reader);

// The fields of one area definition of kAreaDefSize bytes.
std::uint16_t DefinitionKind(const std::uint8_t* def);   // bits 1 to 4 of the kind word
std::uint16_t DefinitionGroup(const std::uint8_t* def);  // the high byte of the group word: 0 for A
// The name (the first text, or the second) and the message-base path, each
// up to its first NUL; the whole field when it has none.
std::string_view DefinitionName(const std::uint8_t* def, bool second);
std::string_view DefinitionPath(const std::uint8_t* def);

}  // namespace af::files
